// vqm-sidrender on bad input: one line on stderr and exit code 2, never an abort or an empty WAV.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "psid_cases.h"

namespace {
const std::string kTool = std::string(VQM_BINARY_DIR) + "/vqm-sidrender";
const std::string kTune = std::string(VQM_SOURCE_DIR) + "/content/data/sid/tune01.sid";

// Outcome of one run: exitCode is the status the shell passed on, or -1 if the shell itself did
// not exit normally; err is all the text sent to stderr.
struct ToolRun {
    int exitCode;
    std::string err;
};

// A file name of the running test's own, as ctest runs the tests of this file side by side.
std::string TestFile(const std::string& name) {
    // Works only while a test is running, since current_test_info() is null outside one.
    return ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

// Runs the tool through the shell and waits for it. The shell parses args as they stand, so
// callers quote their paths. Stdout is dropped, and stderr goes to a file that each call
// overwrites.
ToolRun RunTool(const std::string& args) {
    const std::string errPath = TestFile("err.txt");
    const std::string cmd = "'" + kTool + "' " + args + " >/dev/null 2>'" + errPath + "'";
    const int status = std::system(cmd.c_str());
    std::ifstream in(errPath);
    std::stringstream err;
    err << in.rdbuf();
    // A tool killed by a signal never yields 2: the shell reports 128 plus the signal number, such
    // as 134 for SIGABRT, or dies of the signal itself and gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err.str()};
}

// Keeps blanks and shell characters literal; s must not contain a single quote itself.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}
}  // namespace

TEST(SidRender, BadInputIsOneLineAndExitTwo) {
    if (!Exists(kTool)) GTEST_SKIP() << kTool << " is not built";
    const std::string out = TestFile("out.wav");
    const std::string unreadable = TestFile("unreadable.sid");
    // The temporary stream closes at the end of this statement, so the four bytes are on disk
    // before chmod takes all access away.
    std::ofstream(unreadable) << "PSID";
    chmod(unreadable.c_str(), 0);
    struct Case {
        const char* what;
        // seconds is text, not a number, so that malformed lengths reach the tool unchanged.
        std::string file, seconds, output;
    };
    const Case cases[] = {
        {"a missing file", "/nonexistent/tune.sid", "1", out},
        {"a directory", VQM_SOURCE_DIR, "1", out},
        {"a file whose first read fails, for root too", "/proc/self/mem", "1", out},
        {"a file without read permission", unreadable, "1", out},
        {"a length of 0", kTune, "0", out},
        {"a negative length", kTune, "-1", out},
        {"a length that is no number", kTune, "1s", out},
        {"a length too short for one frame", kTune, "0.001", out},
        {"a length above an hour", kTune, "3601", out},
        {"a length in hexadecimal", kTune, "0x10", out},
        {"a length with an exponent", kTune, "1e1", out},
        {"an infinite length", kTune, "inf", out},
        {"a length with a leading blank", kTune, "' 5'", out},
        {"a length with a trailing point", kTune, "5.", out},
        {"an output that cannot be written", kTune, "1", "/nonexistent/out.wav"},
        {"endless zeros as input", "/dev/zero", "1", out},
    };
    for (const Case& k : cases) {
        if (k.file == unreadable && geteuid() == 0) continue;  // root reads it all the same
        // A WAV left by an earlier case would make the check for no output fail here.
        std::remove(out.c_str());
        // seconds goes in unquoted, which is why the case with a leading blank brings its own
        // quotes.
        const ToolRun r = RunTool(Quoted(k.file) + " " + k.seconds + " " + Quoted(k.output));
        EXPECT_EQ(r.exitCode, 2) << k.what;
        // The first newline has to be the last character, so any text after it fails the case.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << k.what << ": one line, got \"" << r.err << "\"";
        EXPECT_FALSE(Exists(out)) << k.what << ": no WAV";
    }
    std::remove(unreadable.c_str());

    // The same command line with valid arguments must succeed, so the refusals above come from the
    // bad input.
    const ToolRun good = RunTool(Quoted(kTune) + " 0.02 " + Quoted(out));
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_TRUE(good.err.empty()) << good.err;
    struct stat info {};
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    // 0.02 s gives 882 samples, a rate of 44100 per second; with two bytes each the file is 44 +
    // 1764 = 1808 bytes.
    EXPECT_EQ(info.st_size, 44 + 2 * 882) << "a header and one frame of 16-bit samples";
    std::remove(out.c_str());
}

// The verdict table that the player's loader is held to: vqm-sidrender refuses the same images,
// each with one line that gives the verdict's reason, and plays the playable ones.
TEST(SidRender, RefusesWhatTheLoaderRefuses) {
    if (!Exists(kTool)) GTEST_SKIP() << kTool << " is not built";
    const std::string in = TestFile("case.sid");
    const std::string out = TestFile("case.wav");
    for (const PsidCase& k : PsidCases()) {
        // Opening truncates the previous image, and the temporary closes before the tool starts,
        // so it reads exactly this case's bytes.
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char*>(k.image.data()), static_cast<std::streamsize>(k.image.size()));
        std::remove(out.c_str());
        const ToolRun r = RunTool(Quoted(in) + " 0.02 " + Quoted(out));
        if (k.verdict == PsidVerdict::kPlayable) {
            EXPECT_EQ(r.exitCode, 0) << k.what << ": " << r.err;
            EXPECT_TRUE(Exists(out)) << k.what;
            continue;
        }
        EXPECT_EQ(r.exitCode, 2) << k.what;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << k.what << ": one line, got \"" << r.err << "\"";
        EXPECT_NE(r.err.find(PsidVerdictText(k.verdict)), std::string::npos) << k.what << ": got \"" << r.err << "\"";
        EXPECT_FALSE(Exists(out)) << k.what << ": no WAV";
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
}

// A failed write says why, in the system's words.
TEST(SidRender, AWriteErrorNamesItsReason) {
    if (!Exists(kTool)) GTEST_SKIP() << kTool << " is not built";
    struct Case {
        const char* what;
        std::string output;
        // An errno value; strerror turns it into the wording that the tool's message must contain.
        int error;
    };
    const Case cases[] = {
        {"a missing folder", "/nonexistent/out.wav", ENOENT},
        {"a full disk", "/dev/full", ENOSPC},
    };
    for (const Case& k : cases) {
        // Writes to /dev/full fail with ENOSPC, but not every system has that device, so only this
        // case is passed over there.
        if (k.error == ENOSPC && !Exists(k.output)) continue;
        const ToolRun r = RunTool(Quoted(kTune) + " 1 " + Quoted(k.output));
        EXPECT_EQ(r.exitCode, 2) << k.what;
        EXPECT_NE(r.err.find(std::strerror(k.error)), std::string::npos) << k.what << ": got \"" << r.err << "\"";
    }
}
