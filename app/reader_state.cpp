/*
 * Turns a ReaderState into key=value lines and back, and moves that text to and from disk. Reading
 * goes from a bounded read into ParseReaderState, which fills the caller's state only after its
 * last check, so a refused file leaves it untouched. Writing formats the state into a temporary
 * file beside the target and renames that into place. Failures come back as false with a reason,
 * and nothing is remembered between calls.
 */
#include "app/reader_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Returns false so that a caller can give its reason and leave in one statement; a null `why`
// drops the reason.
bool Fail(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

// A whole decimal number in [low, high], nothing else.
bool ParseInt(std::string_view text, int low, int high, int* value) {
    int v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use, so "12x" yields 12 with `end` at the
    // x; comparing `end` with the text's end refuses it. A number too big for int comes back as an
    // error.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    if (v < low || v > high) return false;
    *value = v;
    return true;
}

// Built by appending: g++ 12 warns falsely about a literal added to a temporary string.
std::string Quoted(std::string_view text, std::string_view after) {
    std::string r(1, '\'');
    r.append(text);
    r.push_back('\'');
    r.append(after);
    return r;
}

// Reads errno, so call it before close, unlink or anything else that may change it.
std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Makes every missing folder above `path`'s last component.
bool MakeParents(const std::string& path, std::string* why) {
    // Starting at 1 skips the root slash: "/a/b/state" makes "/a", then "/a/b", and leaves "state"
    // alone. EEXIST also covers a plain file of that name; the next mkdir or the open below it
    // then fails.
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string dir = path.substr(0, at);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Fail(why, ErrnoText("cannot make", dir));
    }
    return true;
}

// write may take fewer bytes than asked, so each turn goes on from `done`. An interrupted call is
// repeated; a return of 0 counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

std::string FormatReaderState(const ReaderState& s) {
    // The fixed text is about 104 characters and six ints take at most 11 each, some 170 in all,
    // so nothing is cut off.
    char text[256];
    std::snprintf(text, sizeof text,
                  "# The Varnholtquillmere: where the reader left the magazine\n"
                  "version=%d\nchapter=%d\nline=%d\nskin=%d\nmodule=%d\nmute=%d\n",
                  kReaderStateVersion, s.chapter, s.topLine, s.skin, s.module, s.muted);
    return text;
}

bool ParseReaderState(std::string_view text, int (*maxTopLine)(int), ReaderState* state, std::string* why) {
    if (text.size() > kReaderStateMaxBytes) return Fail(why, "too large to be a state file");
    struct Key {
        const char* name;
        int low, high;
        int value;
        bool seen;
    };
    // The order matters: the values are taken out by index below. Equal bounds on version refuse
    // any other version as out of range. The limit on line is only a coarse one, narrowed per
    // chapter by maxTopLine.
    Key keys[] = {{"version", kReaderStateVersion, kReaderStateVersion, 0, false},
                  {"chapter", 1, 20, 0, false},
                  {"line", 0, 4999, 0, false},
                  {"skin", 1, 2, 0, false},
                  {"module", 1, 4, 0, false},
                  {"mute", 0, 1, 0, false}};
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still parsed: `end` is npos, the line takes all that is
        // left and the text becomes empty.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return Fail(why, "line " + std::to_string(lineNumber) + " is not key=value");
        const std::string_view name = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        Key* key = nullptr;
        for (Key& k : keys)
            if (name == k.name) key = &k;
        if (!key) continue;  // a later version's extra keys do no harm once the version matches
        // Only known keys are held to one appearance; an unknown one has already been skipped.
        if (key->seen) return Fail(why, Quoted(name, " given twice"));
        // At most 20 characters of the value are quoted, which keeps the reason short:
        // "chapter=21" gives 'chapter' out of range: '21'.
        if (!ParseInt(value, key->low, key->high, &key->value))
            return Fail(why, Quoted(name, " out of range: ") + Quoted(value.substr(0, 20), ""));
        key->seen = true;
    }
    // Keys may come in any order, so a missing one shows only after the whole text is read.
    for (const Key& k : keys)
        if (!k.seen) return Fail(why, "no " + Quoted(k.name, ""));
    ReaderState s;
    s.chapter = keys[1].value;
    s.topLine = keys[2].value;
    s.skin = keys[3].value;
    s.module = keys[4].value;
    s.muted = keys[5].value;
    if (maxTopLine) {
        const int last = maxTopLine(s.chapter);
        if (last < 0) return Fail(why, "chapter " + std::to_string(s.chapter) + " cannot be opened");
        if (s.topLine > last)
            return Fail(
                why, "line " + std::to_string(s.topLine) + " is past the end of chapter " + std::to_string(s.chapter));
    }
    *state = s;
    return true;
}

std::string DefaultReaderStatePath() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/varnholtquillmere/state";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/varnholtquillmere/state";
    return "";
}

bool ReadReaderState(const std::string& path, int (*maxTopLine)(int), ReaderState* state, std::string* why,
                     bool* missing) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang the start; this way the
    // open returns and the file type check refuses it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // errno still belongs to the open here. ENOTDIR means that a folder in the path is a plain
    // file, so the state file cannot exist either.
    if (missing) *missing = fd < 0 && (errno == ENOENT || errno == ENOTDIR);
    if (fd < 0) return Fail(why, ErrnoText("cannot read", path));
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file checked is the file read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return Fail(why, path + " is not a regular file");
    }
    // One byte more than allowed tells an oversized file from one that fits.
    std::string text(kReaderStateMaxBytes + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Built before close, which may change errno.
            const std::string reason = ErrnoText("cannot read", path);
            close(fd);
            return Fail(why, reason);
        }
        // End of file. An 80-byte file usually takes two reads, 80 and then 0; an oversized one
        // fills the buffer and ends the loop without this.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    // Drops the unused zero bytes, which the parser would otherwise take for a line.
    text.resize(got);
    std::string reason;
    if (!ParseReaderState(text, maxTopLine, state, &reason)) return Fail(why, path + ": " + reason);
    return true;
}

bool WriteReaderState(const std::string& path, const ReaderState& state, std::string* why) {
    if (path.empty()) return Fail(why, "no place for the state file (neither XDG_STATE_HOME nor HOME is set)");
    if (!MakeParents(path, why)) return false;
    // In the same folder as the target, so the rename stays within one file system and can replace
    // the old file in one step.
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(why, ErrnoText("cannot write", temporary));
    // The data is synced before the rename, so that the final name is not given to contents still
    // waiting to reach the disk.
    const bool written = WriteAll(fd, FormatReaderState(state)) && fsync(fd) == 0;
    const std::string reason = ErrnoText("cannot write", temporary);
    // close comes first in the condition so that it also runs after a failed write; the other way
    // round the descriptor would leak.
    if (close(fd) != 0 || !written) {
        unlink(temporary.c_str());
        return Fail(why, reason);
    }
    // Until this succeeds the old file has not been touched, so a failure costs only the temporary
    // one.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string failed = ErrnoText("cannot replace", path);
        unlink(temporary.c_str());
        return Fail(why, failed);
    }
    return true;
}
