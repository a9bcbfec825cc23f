#pragma once
// The reader's place, kept between runs: the chapter and its top line, the skin, the module and
// Mute. A small text file of key=value lines with a version, written atomically on quitting and
// read at the next start. Anything that is not a sound state file is ignored, with a reason.
#include <string>
#include <string_view>

struct ReaderState {
    int chapter = 11;  // 1..20
    int topLine = 0;   // the chapter's first line on screen
    int skin = 1;      // 1 Grunge, 2 Carbon
    int module = 1;    // 1..4
    int muted = 0;     // 0 or 1
};

inline constexpr int kReaderStateVersion = 1;
inline constexpr std::size_t kReaderStateMaxBytes = 4096;  // a sound file is about 80 bytes

// The file's text for `state`.
std::string FormatReaderState(const ReaderState& state);

// Parses a state file's text. False, with a one-line reason, when it is not a version-1 state
// file with every key in range. `maxTopLine(chapter)` gives the last top line a chapter allows;
// a line past it is refused too.
bool ParseReaderState(std::string_view text, int (*maxTopLine)(int chapter), ReaderState* state, std::string* why);

// Where the state lives: $XDG_STATE_HOME/varnholtquillmere/state, or ~/.local/state/... when that
// is unset or not absolute. Empty when neither variable gives a place.
std::string DefaultReaderStatePath();

// Reads the file at `path` (at most kReaderStateMaxBytes + 1 bytes). False with a reason when it is
// missing, unreadable, too large or not a state file; `missing`, when given, is set when there is
// no file there at all (a first start).
bool ReadReaderState(const std::string& path, int (*maxTopLine)(int chapter), ReaderState* state, std::string* why,
                     bool* missing = nullptr);

// Writes `state` to `path` through a temporary file beside it and a rename, creating the folder
// when it is missing. False with a one-line reason (naming the file) when any step fails; the old
// file is then left as it was.
bool WriteReaderState(const std::string& path, const ReaderState& state, std::string* why);
