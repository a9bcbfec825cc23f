// The reader's place between runs: the state file's text, every kind of broken file, and writes
// that fail.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/reader_state.h"

namespace fs = std::filesystem;

namespace {
// Every chapter is 100 lines long; a page shows 33, so the top line may go to 67. Chapter 7 cannot
// be opened.
int MaxTop(int chapter) { return chapter == 7 ? -1 : 67; }

// Names a folder but does not create it. Every test in this process gets the same path and empties
// it first, so the tests must not run at the same time within one process.
fs::path Scratch() {
    const fs::path dir = fs::temp_directory_path() / ("vqm-state-" + std::to_string(getpid()));
    fs::remove_all(dir);
    return dir;
}

// A stream does not create missing folders, so they are made first.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}
}  // namespace

TEST(ReaderState, WrittenThenReadBack) {
    const fs::path dir = Scratch();
    const std::string path = (dir / "a/b/state").string();  // folders made on the way
    const ReaderState s{4, 60, 2, 3, 1};
    std::string why;
    ASSERT_TRUE(WriteReaderState(path, s, &why)) << why;
    // No temporary file may stay behind once the write has succeeded.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    ReaderState back;
    ASSERT_TRUE(ReadReaderState(path, MaxTop, &back, &why)) << why;
    EXPECT_EQ(back.chapter, 4);
    EXPECT_EQ(back.topLine, 60);
    EXPECT_EQ(back.skin, 2);
    EXPECT_EQ(back.module, 3);
    EXPECT_EQ(back.muted, 1);
    fs::remove_all(dir);
}

TEST(ReaderState, EveryBrokenFileIsRefusedWithAReason) {
    const std::string good = FormatReaderState({4, 60, 2, 3, 1});
    std::string junk;
    // The same bytes on each run. As 37 is odd, the first 256 steps reach every byte value once,
    // zero and newline included.
    for (int i = 0; i < 300; ++i) junk += static_cast<char>((i * 37 + 11) & 0xFF);
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"oversized", good + std::string(kReaderStateMaxBytes, '#')},
        {"binary junk", junk},
        {"no version", "chapter=4\nline=0\nskin=1\nmodule=1\nmute=0\n"},
        {"another version", "version=2\nchapter=4\nline=0\nskin=1\nmodule=1\nmute=0\n"},
        {"chapter 0", "version=1\nchapter=0\nline=0\nskin=1\nmodule=1\nmute=0\n"},
        {"chapter 21", "version=1\nchapter=21\nline=0\nskin=1\nmodule=1\nmute=0\n"},
        {"a chapter that cannot open", "version=1\nchapter=7\nline=0\nskin=1\nmodule=1\nmute=0\n"},
        {"a line past the end", "version=1\nchapter=4\nline=68\nskin=1\nmodule=1\nmute=0\n"},
        {"a negative line", "version=1\nchapter=4\nline=-1\nskin=1\nmodule=1\nmute=0\n"},
        {"skin 7", "version=1\nchapter=4\nline=0\nskin=7\nmodule=1\nmute=0\n"},
        {"module 5", "version=1\nchapter=4\nline=0\nskin=1\nmodule=5\nmute=0\n"},
        {"mute 2", "version=1\nchapter=4\nline=0\nskin=1\nmodule=1\nmute=2\n"},
        {"not a number", "version=1\nchapter=4x\nline=0\nskin=1\nmodule=1\nmute=0\n"},
        {"a huge number", "version=1\nchapter=99999999999999999999\nline=0\nskin=1\nmodule=1\nmute=0\n"},
        {"a key twice", "version=1\nchapter=4\nchapter=5\nline=0\nskin=1\nmodule=1\nmute=0\n"},
        {"not key=value", "version=1\nchapter 4\nline=0\nskin=1\nmodule=1\nmute=0\n"},
    };
    const fs::path dir = Scratch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / "state";
        WriteFile(path, c.text);
        ReaderState s;
        std::string why;
        EXPECT_FALSE(ReadReaderState(path.string(), MaxTop, &s, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(why.find('\n'), std::string::npos) << "one line: " << why;
        // Several of these files hold a valid chapter=4 before the bad entry. Finding 11 here
        // shows that no value is handed over until the whole file has been accepted.
        EXPECT_EQ(s.chapter, 11) << "a refused file leaves the start-up place";
    }
    ReaderState s;
    std::string why;
    EXPECT_FALSE(ReadReaderState((dir / "missing").string(), MaxTop, &s, &why));
    EXPECT_FALSE(ReadReaderState(dir.string(), MaxTop, &s, &why)) << "a folder is not a state file";
    // This device never reports an end, so a reader without a size limit or a check of the file
    // type would hang here.
    EXPECT_FALSE(ReadReaderState("/dev/zero", MaxTop, &s, &why)) << "a device is not read without end";
    fs::remove_all(dir);
}

TEST(ReaderState, AFailedWriteSaysWhyAndKeepsTheOldFile) {
    const fs::path dir = Scratch();
    const fs::path path = dir / "varnholtquillmere" / "state";
    std::string why;
    // The first write succeeds and also creates the folder that is locked next.
    ASSERT_TRUE(WriteReaderState(path.string(), {4, 10, 1, 1, 0}, &why)) << why;
    const std::string before = FormatReaderState({4, 10, 1, 1, 0});
    chmod(path.parent_path().c_str(), 0500);  // a read-only state folder
    const bool root = geteuid() == 0;         // root writes anyway; the rest of the check still holds
    if (!root) {
        EXPECT_FALSE(WriteReaderState(path.string(), {5, 0, 2, 2, 1}, &why));
        // The reason has to name the file, so the reader can tell which path failed.
        EXPECT_NE(why.find(path.string()), std::string::npos) << why;
        std::ifstream in(path);
        const std::string after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The old state must survive a failed write unchanged, not emptied or half replaced.
        EXPECT_EQ(after, before);
    }
    chmod(path.parent_path().c_str(), 0700);
    // A file where a folder should be, which even root cannot write through.
    WriteFile(dir / "blocked", "x");
    // The parent is a regular file, so no folder can be made there.
    EXPECT_FALSE(WriteReaderState((dir / "blocked" / "state").string(), {5, 0, 2, 2, 1}, &why));
    EXPECT_NE(why.find("blocked"), std::string::npos) << why;
    // An empty path is what DefaultReaderStatePath gives when neither variable is set; writing to
    // it must fail.
    EXPECT_FALSE(WriteReaderState("", {5, 0, 2, 2, 1}, &why));
    fs::remove_all(dir);
}

TEST(ReaderState, ThePathFollowsXdgStateHomeThenHome) {
    const char* savedXdg = std::getenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied at once, because setenv may invalidate the pointers that getenv returned. Below, the
    // pointers only tell whether a variable was set.
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    setenv("XDG_STATE_HOME", "/x/state", 1);
    setenv("HOME", "/home/reader", 1);
    EXPECT_EQ(DefaultReaderStatePath(), "/x/state/varnholtquillmere/state");
    // A relative value counts as if the variable were unset, and the path falls back to HOME.
    setenv("XDG_STATE_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(DefaultReaderStatePath(), "/home/reader/.local/state/varnholtquillmere/state");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(DefaultReaderStatePath(), "/home/reader/.local/state/varnholtquillmere/state");
    unsetenv("HOME");
    EXPECT_EQ(DefaultReaderStatePath(), "");
    // A variable that was not set before is already unset at this point, so only the others need
    // restoring.
    if (savedXdg) setenv("XDG_STATE_HOME", xdg.c_str(), 1);
    if (savedHome) setenv("HOME", home.c_str(), 1);
}
