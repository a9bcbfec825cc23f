#pragma once
// Reads the chapter sources (content/data/text/chapterNN.txt) into content rows.
//
// The format, one file per chapter, UTF-8, one file line per content line:
//
//   K            a line of kind K (one digit 0..9) and no text
//   K text       a line of kind K; the text starts after the single space
//
// Inside the text:
//   {XF}   from this column on, colour letter X (1-9, A-V) and face F (1 bold, 2 light)
//   {^}    centre the line: as many spaces as put the visible text in the middle of 80
//          columns are inserted here (they take the colour and face in force at this point)
//   {{     a literal "{"
// Every line starts in colour 1, face 1. The 80-character colour and face strings give each
// column the code in force at it; columns past the end of the text get the last one in force.
// The end marker row after the last line is added by the build, never written in a file.
//
// Rejected, each reported as "file:line: reason": an unknown colour or face code or markup, a
// character with no code page 437 form or no glyph (controls, NUL), invalid UTF-8, a line longer
// than 81 characters, a line without its kind digit, a line starting with the end marker, and a
// chapter whose number of lines differs from kChapterLines.
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace textsrc {

inline constexpr int kChapters = 20;
inline constexpr int kCodeColumns = 80;
inline constexpr int kMaxTextColumns = 81;

// Content lines per chapter (index 0 unused); the end marker comes after them.
inline constexpr std::array<int, 21> kChapterLines = {0,  37,  31, 60, 1506, 40, 36, 23, 181, 68, 117,
                                                      63, 411, 87, 56, 139,  7,  5,  7,  3,   5};

struct Row {
    std::string text;    // code page 437 bytes
    std::string colour;  // 80 colour letters
    std::string font;    // 80 face digits
    std::string kind;    // one digit
};

struct Error {
    std::string file;
    int line = 0;
    std::string reason;
    std::string Message() const { return file + ":" + std::to_string(line) + ": " + reason; }
};

inline std::string ChapterFileName(int chapter) {
    std::string n = std::to_string(chapter);
    if (n.size() < 2) n = "0" + n;
    return "chapter" + n + ".txt";
}

// Code page 437 byte of a Unicode code point that has a glyph (32..255), or -1.
inline int Cp437FromUnicode(char32_t u) {
    // Upper half of code page 437, bytes 0x80..0xFF.
    // clang-format off
    static constexpr char32_t kHigh[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
        0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
        0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
        0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
        0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
        0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
        0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
    };
    // clang-format on
    if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
    if (u == 0x2302) return 0x7F;  // the house sign sits where ASCII has DEL
    for (int i = 0; i < 128; ++i) {
        if (kHigh[i] == u) return 0x80 + i;
    }
    return -1;
}

inline bool IsColourLetter(char c) { return (c >= '1' && c <= '9') || (c >= 'A' && c <= 'V'); }
inline bool IsFaceDigit(char c) { return c == '1' || c == '2'; }

inline std::string CodePointName(char32_t u) {
    static const char* hex = "0123456789ABCDEF";
    std::string s = "U+";
    int digits = u > 0xFFFF ? 6 : 4;
    for (int i = digits - 1; i >= 0; --i) s += hex[(u >> (4 * i)) & 0xF];
    return s;
}

namespace detail {

// One decoded piece of a line: a character, a code switch, or the centring point.
struct Piece {
    enum Type { Char, Code, Centre } type;
    unsigned char byte = 0;
    char colour = '1';
    char face = '1';
};

// Decodes one UTF-8 code point at s[i]; returns false on malformed input.
inline bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& out) {
    const unsigned char b0 = static_cast<unsigned char>(s[i]);
    int len = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        out = b0;
        ++i;
        return true;
    }
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else return false;
    if (i + len > s.size()) return false;
    for (int k = 1; k < len; ++k) {
        const unsigned char b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are not valid UTF-8.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out = cp;
    i += len;
    return true;
}

}  // namespace detail

// Parses one source line (without its line end) into a row. Returns false and sets reason when
// the line is rejected.
inline bool ParseLine(std::string_view line, Row& row, std::string& reason) {
    row = Row{};
    if (line.empty() || line[0] < '0' || line[0] > '9') {
        reason = "line must start with its kind digit 0..9";
        return false;
    }
    if (line.size() > 1 && line[1] != ' ') {
        reason = "kind must be one digit followed by a space or the end of the line";
        return false;
    }
    row.kind = std::string(1, line[0]);
    const std::string_view body = line.size() > 2 ? line.substr(2) : std::string_view{};

    std::vector<detail::Piece> pieces;
    int visible = 0;
    int centres = 0;
    char colour = '1', face = '1';
    std::size_t i = 0;
    while (i < body.size()) {
        const char c = body[i];
        if (c == '{') {
            if (i + 1 < body.size() && body[i + 1] == '{') {
                pieces.push_back({detail::Piece::Char, '{'});
                ++visible;
                i += 2;
                continue;
            }
            const std::size_t close = body.find('}', i);
            if (close == std::string_view::npos) {
                reason = "unterminated \"{\" (write \"{{\" for a literal brace)";
                return false;
            }
            const std::string_view code = body.substr(i + 1, close - i - 1);
            if (code == "^") {
                pieces.push_back({detail::Piece::Centre});
                ++centres;
            } else if (code.size() == 2) {
                if (!IsColourLetter(code[0])) {
                    reason = "unknown colour code \"" + std::string(1, code[0]) + "\" in {" + std::string(code) + "}";
                    return false;
                }
                if (!IsFaceDigit(code[1])) {
                    reason = "unknown face code \"" + std::string(1, code[1]) + "\" in {" + std::string(code) + "}";
                    return false;
                }
                pieces.push_back({detail::Piece::Code, 0, code[0], code[1]});
            } else {
                reason = "unknown code {" + std::string(code) + "}";
                return false;
            }
            i = close + 1;
            continue;
        }
        char32_t u = 0;
        if (!detail::DecodeUtf8(body, i, u)) {
            reason = "invalid UTF-8";
            return false;
        }
        if (u == 0) {
            reason = "NUL byte";
            return false;
        }
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) {
            reason = "control character " + CodePointName(u) + " has no glyph";
            return false;
        }
        const int b = Cp437FromUnicode(u);
        if (b < 0) {
            reason = "character " + CodePointName(u) + " has no code page 437 form";
            return false;
        }
        pieces.push_back({detail::Piece::Char, static_cast<unsigned char>(b)});
        ++visible;
    }
    if (centres > 1) {
        reason = "more than one {^} in a line";
        return false;
    }
    const int pad = (centres == 1 && visible < kCodeColumns) ? (kCodeColumns - visible) / 2 : 0;
    if (visible + pad > kMaxTextColumns) {
        reason = "line is " + std::to_string(visible + pad) + " characters long, more than " +
                 std::to_string(kMaxTextColumns);
        return false;
    }

    auto put = [&](unsigned char b) {
        if (static_cast<int>(row.colour.size()) < kCodeColumns) {
            row.colour += colour;
            row.font += face;
        }
        row.text += static_cast<char>(b);
    };
    for (const detail::Piece& p : pieces) {
        switch (p.type) {
        case detail::Piece::Char: put(p.byte); break;
        case detail::Piece::Code:
            colour = p.colour;
            face = p.face;
            break;
        case detail::Piece::Centre:
            for (int k = 0; k < pad; ++k) put(' ');
            break;
        }
    }
    while (static_cast<int>(row.colour.size()) < kCodeColumns) {
        row.colour += colour;
        row.font += face;
    }
    if (row.text.compare(0, 5, "<END>") == 0) {
        reason = "a line starting with \"<END>\" would end the chapter early";
        return false;
    }
    return true;
}

// Parses a whole chapter file's bytes. Lines end in LF (a CR before it is dropped); a final line
// end is optional. Every error is appended; returns true when there was none.
inline bool ParseChapter(std::string_view bytes, const std::string& file, std::vector<Row>& rows,
                         std::vector<Error>& errors) {
    rows.clear();
    const std::size_t before = errors.size();
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Row row;
        std::string reason;
        if (line.find('\0') != std::string_view::npos) {
            errors.push_back({file, lineNo, "NUL byte"});
        } else if (!ParseLine(line, row, reason)) {
            errors.push_back({file, lineNo, reason});
        }
        rows.push_back(std::move(row));
    }
    return errors.size() == before;
}

// Adds an error when the chapter does not have the number of lines the table gives it.
inline bool CheckChapterLength(int chapter, const std::string& file, int lines, std::vector<Error>& errors) {
    if (chapter < 1 || chapter > kChapters) {
        errors.push_back({file, 0, "no chapter " + std::to_string(chapter) + " in this issue"});
        return false;
    }
    const int want = kChapterLines[chapter];
    if (lines == want) return true;
    errors.push_back({file, lines,
                      "chapter " + std::to_string(chapter) + " has " + std::to_string(lines) +
                          " lines, the issue's table gives it " + std::to_string(want)});
    return false;
}

// Reads and checks one chapter file from disk.
inline bool LoadChapterFile(const std::string& path, int chapter, std::vector<Row>& rows, std::vector<Error>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back({path, 0, "cannot read the file"});
        rows.clear();
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool ok = ParseChapter(bytes, path, rows, errors);
    ok = CheckChapterLength(chapter, path, static_cast<int>(rows.size()), errors) && ok;
    return ok;
}

}  // namespace textsrc
