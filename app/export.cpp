/*
 * Turns the magazine into a folder of web pages, plain text, page images and music files.
 * ExportIssue drives the work: it opens the target folder, builds the start-up state once, then
 * writes five parts in order and stops at the first failure. Text and HTML come from the shared
 * chapterView, which LoadChapter fills and the line helpers read by line index, so a chapter has
 * to be loaded before its lines are asked for. Page images are drawn by the magazine's own screen
 * code into frameBuffer and encoded from there. Files are written relative to open folder
 * descriptors, not by path.
 */
#include "app/export.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/program.h"
#include "content/assets.h"
#include "content/chapter_view.h"
#include "content/credits.h"
#include "content/integer_block.h"
#include "content/program_state.h"
#include "display/code_page.h"
#include "display/frame.h"
#include "display/image_io.h"
#include "magazine/clock.h"
#include "magazine/magazine.h"

namespace {

// Indexed by skin number, 1 or 2. Slot 0 is a filler that PageFileName never picks.
constexpr const char* kSkinNames[3] = {"", "grunge", "carbon"};
// The total in the "[n/5]" progress lines; it has to match the Progress calls in ExportIssue.
constexpr int kParts = 5;
// The fastest deflate: a sixth of the stored size at about a hundredth of a second per page.
constexpr int kPngLevel = 1;

// Pads below ten, so 7 gives "07" and 42 gives "42", which keeps file names in chapter order when
// sorted.
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// ---- Writing: every file goes to a temporary name beside it and is renamed when complete, so
// no half-written file ever carries a final name. Folders are opened without following links,
// so a link planted inside DIR cannot lead a write outside it.

struct Target {
    std::string dir;  // as given, for the messages
    // Stays -1 until OpenTarget has opened the folder. The struct does not close it; ExportIssue
    // does.
    int fd = -1;
};

// Takes the error number as an argument so a caller can save errno before its cleanup calls
// overwrite it.
void Report(const std::string& what, int error) {
    std::fprintf(stderr, "varnholtquillmere: %s: %s\n", what.c_str(), std::strerror(error));
}

// write may take fewer bytes than offered, so the loop goes on from what was accepted: 4096 of
// 10000 bytes leaves 5904 to send from offset 4096. A size of 0 succeeds without a call.
bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        // A signal arrived before a byte was written; the same range is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of 0 leaves errno unset, so EIO gives the caller something to report.
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes name in the folder dirFd; shown is its path for the message.
bool WriteFileAt(int dirFd, const std::string& name, const std::string& shown, const unsigned char* data,
                 std::size_t size) {
    // "style.css" is first written as ".style.css.part". Being in the same folder, it can be
    // renamed over an older file in one step, without crossing file systems.
    const std::string temp = "." + name + ".part";
    ::unlinkat(dirFd, temp.c_str(), 0);  // left by a run that was killed
    // O_EXCL makes this fail if the name still exists, even as a link, so the bytes go into a
    // newly made file. That is why the leftover is removed first; if that removal failed, the
    // error shows up here.
    const int fd = ::openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        Report("cannot write " + shown, errno);
        return false;
    }
    bool ok = WriteAll(fd, data, size);
    // Saved at once because close and unlinkat may change errno. It matters only when the write
    // failed.
    int error = errno;
    // close can report a write error that came late. It counts only when nothing failed before, so
    // the message names the first cause.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // The rename comes last, after both the write and the close have succeeded; until then an
    // existing file of that name stays as it was.
    if (ok && ::renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlinkat(dirFd, temp.c_str(), 0);
        Report("cannot write " + shown, error);
    }
    return ok;
}

bool WriteText(int dirFd, const std::string& name, const std::string& shown, const std::string& text) {
    return WriteFileAt(dirFd, name, shown, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Creates (when missing) and opens the folder name inside parentFd; a link there is refused.
int OpenFolder(int parentFd, const std::string& name, const std::string& shown) {
    // A folder that is already there is fine, as when --force writes over an earlier export.
    // Whether the name really is a folder is settled by the open below.
    if (::mkdirat(parentFd, name.c_str(), 0755) != 0 && errno != EEXIST) {
        Report("cannot create folder " + shown, errno);
        return -1;
    }
    const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Which of the two codes a link gives depends on the system, and a plain file gives
        // ENOTDIR, so both lead to the same plain message.
        if (error == ELOOP || error == ENOTDIR) {
            std::fprintf(stderr, "varnholtquillmere: %s is not a folder\n", shown.c_str());
        } else {
            Report("cannot open folder " + shown, error);
        }
    }
    return fd;
}

bool FolderIsEmpty(int fd) {
    // closedir also closes the descriptor it was given, so a duplicate is handed over and the
    // caller's stays open. If dup or fdopendir fails the answer is "not empty", which makes the
    // export refuse the folder.
    const int copy = ::dup(fd);
    if (copy < 0) return false;
    DIR* d = ::fdopendir(copy);
    if (d == nullptr) {
        ::close(copy);
        return false;
    }
    bool empty = true;
    while (const dirent* e = ::readdir(d)) {
        // These two entries are in each folder and do not count. Other names starting with a dot
        // do, including a ".part" file left behind.
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(d);
    return empty;
}

// Can return false with t.fd already open, when the folder is not empty, so the caller must close
// it in that case too.
bool OpenTarget(const std::string& dir, bool force, Target& t) {
    t.dir = dir;
    struct stat st {};
    // stat follows links, so DIR itself may be a link to a folder; links are refused for the
    // folders made inside it.
    if (::stat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            Report("cannot use " + dir, errno);
            return false;
        }
        // Creates just the last part of the path; a missing parent folder is reported as an error.
        if (::mkdir(dir.c_str(), 0755) != 0) {
            Report("cannot create folder " + dir, errno);
            return false;
        }
    } else if (!S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "varnholtquillmere: %s is not a folder\n", dir.c_str());
        return false;
    }
    t.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (t.fd < 0) {
        Report("cannot open folder " + dir, errno);
        return false;
    }
    if (!force && !FolderIsEmpty(t.fd)) {
        std::fprintf(stderr, "varnholtquillmere: %s is not empty (--force writes into it)\n", dir.c_str());
        return false;
    }
    return true;
}

std::string Shown(const Target& t, const std::string& relative) {
    // Avoids a doubled slash: both "out" and "out/" give "out/style.css". The result is for
    // messages, not for opening files.
    if (!t.dir.empty() && t.dir.back() == '/') return t.dir + relative;
    return t.dir + "/" + relative;
}

void Progress(int part, const std::string& what) { std::printf("[%d/%d] %s\n", part, kParts, what.c_str()); }

// ---- Text.

void AppendUtf8(std::string& out, char32_t u) {
    // Covers code points up to U+FFFF in one to three bytes, enough for code page 437. The house
    // sign U+2302 takes the last branch and becomes E2 8C 82.
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Unicode of a code page 437 character; the codes below 32 have no glyph and show as spaces.
char32_t CodePoint(unsigned char b) {
    if (b < 0x20) return U' ';
    if (b < 0x7F) return b;
    if (b == 0x7F) return 0x2302;  // the house sign sits where ASCII has DEL
    // The table starts at code 0x80, so byte 0xB3 reads entry 0x33.
    return kCodePage437High[b - 0x80];
}

// The characters of a loaded line as the page shows them: columns 1..80, up to its end.
std::string ViewLineText(int line) {
    // The result stays in code page 437, one byte per column. The chart code compares these bytes
    // with box characters, so conversion to UTF-8 has to come later.
    const std::uint8_t* chars = chapterView.chars[line];
    std::string s;
    for (int c = 1; c < kViewColumns && chars[c] != kEmptyCell; ++c) s += static_cast<char>(chars[c]);
    return s;
}

std::string HtmlEscaped(std::string_view utf8) {
    std::string out;
    // Going byte by byte cannot break a character, since the bytes of a multi-byte UTF-8 sequence
    // are all 0x80 or above. Apostrophes pass unchanged, so attribute values must stand in double
    // quotes.
    for (char ch : utf8) {
        if (ch == '&') {
            out += "&amp;";
        } else if (ch == '<') {
            out += "&lt;";
        } else if (ch == '>') {
            out += "&gt;";
        } else if (ch == '"') {
            out += "&quot;";
        } else {
            out += ch;
        }
    }
    return out;
}

std::string ChapterTitle(int chapter) {
    std::string label = menuLabels[chapter];
    // Searching backwards from position 0 tests the start of the label alone. The style sheet puts
    // the "> " back in front of menu entries.
    if (label.rfind("> ", 0) == 0) label.erase(0, 2);
    return label;
}

// Drawing characters with no words in them: read aloud they are noise, so such lines and chart
// cells are hidden from screen readers.
bool IsDrawingChar(unsigned char b) { return (b >= 0xB0 && b <= 0xDF) || b == 0xFE || b == 0xFA || b == ' '; }
// An empty string counts as drawing only, so LineHtml checks for empty text first.
bool IsDrawingOnly(std::string_view cp437) {
    return std::all_of(cp437.begin(), cp437.end(), [](char c) { return IsDrawingChar(static_cast<unsigned char>(c)); });
}

std::string Hex(std::uint32_t rgb) {
    char s[8];
    // The mask keeps the result at seven characters, which with the terminator exactly fills s.
    std::snprintf(s, sizeof s, "#%06X", rgb & 0xFFFFFFu);
    return s;
}

// Colour of the font's brightest grey in a variant: what a glyph's strokes show.
std::uint32_t InkColour(int variant) {
    const Blob pal = EmbeddedAsset(AssetId::TextFontPalette);
    // White remains the answer when the palette is missing or shorter than 36 bytes.
    std::uint32_t brightest = 0xFFFFFF;
    int best = -1;
    // Looks at entries 1 to 11, three bytes each; entry 0 is left out. The 36 bytes required cover
    // entries 0 to 11.
    for (int i = 1; i < 12 && pal.data != nullptr && pal.size >= 36; ++i) {
        const int r = pal.data[3 * i], g = pal.data[3 * i + 1], b = pal.data[3 * i + 2];
        // Brightness is the plain sum of the three channels. Starting from -1 lets even a black
        // entry replace the default, and the strict comparison keeps the first of equals.
        if (r + g + b > best) {
            best = r + g + b;
            brightest = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
        }
    }
    return VariantColour(brightest, variant);
}

// The rule colours as the page draws them, read back from the renderer: middle row and the rows
// beside it, at pixel i of the rule.
struct RuleSample {
    std::uint32_t middle, edge;
};
std::vector<RuleSample> SampleRule(int kind, int width) {
    // Three rows of width + 1 pixels, stored row after row, with the rule drawn on row 1.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(3 * (width + 1)), 0);
    const Canvas strip = {pixels.data(), width + 1, 3};
    // The clock is shared with the screen code, so it is put back after the drawing.
    const double clock = animationClock;
    animationClock = 0;  // the rainbow as a page shows it first
    DrawRule(strip, 1, 0, width, kind);
    animationClock = clock;
    std::vector<RuleSample> s(static_cast<std::size_t>(width));
    // Row 1 starts at index width + 1 and row 0 at index 0: for width 1, the middle is pixels[2]
    // and the edge pixels[0]. The row below is not read; RuleCss gives it the same colour as the
    // one above.
    for (int i = 0; i < width; ++i)
        s[static_cast<std::size_t>(i)] = {pixels[static_cast<std::size_t>(width + 1 + i)],
                                          pixels[static_cast<std::size_t>(i)]};
    return s;
}

std::string RuleCss(int kind) {
    const std::string k = std::to_string(kind);
    // These kinds are taken as one colour along their length, so a single pixel is enough. In CSS
    // the layer listed first lies on top: the 1px middle covers the centre of the 3px edge band,
    // and equal gradient ends give a flat colour.
    if (kind != 8) {
        const RuleSample s = SampleRule(kind, 1)[0];
        return ".k" + k + "{background:linear-gradient(" + Hex(s.middle) + "," + Hex(s.middle) +
               ") center/100% 1px no-repeat,linear-gradient(" + Hex(s.edge) + "," + Hex(s.edge) +
               ") center/100% 3px no-repeat}\n";
    }
    // Kind 8 changes colour along its length, so it is sampled every 25 pixels into 30 stops. The
    // last, at pixel 725, lands on 72500 / 749 = 96%, and its colour runs on to the right end.
    constexpr int kWidth = 750, kStep = 25;
    const std::vector<RuleSample> s = SampleRule(8, kWidth);
    std::string middle, edge;
    for (int i = 0; i < kWidth; i += kStep) {
        const std::string at = " " + std::to_string(i * 100 / (kWidth - 1)) + "%";
        middle += (i ? "," : "") + Hex(s[static_cast<std::size_t>(i)].middle) + at;
        edge += (i ? "," : "") + Hex(s[static_cast<std::size_t>(i)].edge) + at;
    }
    return ".k8{background:linear-gradient(90deg," + middle + ") center/100% 1px no-repeat,linear-gradient(90deg," +
           edge + ") center/100% 3px no-repeat}\n";
}

// One line's characters as spans of their colour and face. Spaces join the span before them,
// since their colour never shows.
std::string LineSpans(int line) {
    const std::uint8_t* chars = chapterView.chars[line];
    std::string out;
    int open = -1;  // colour * 4 + face of the open span
    for (int c = 1; c < kViewColumns && chars[c] != kEmptyCell; ++c) {
        const unsigned char b = chars[c];
        const int face = chapterView.font[line][c];
        // Packs colour and face into one number to compare: colour 3 with face 2 gives 14, which
        // unpacks to the classes "c3 t". Other faces give 0 and the class f0, whose hidden text
        // keeps its width so later columns stay in place.
        const int style = (face == 1 || face == 2) ? chapterView.colour[line][c] * 4 + face : 0;
        // A space never opens a span, so spaces before the first visible character are written
        // bare.
        if (b != ' ' && style != open) {
            if (open >= 0) out += "</span>";
            out += style == 0 ? std::string("<span class=\"f0\">")
                              : "<span class=\"c" + std::to_string(style / 4) + (style % 4 == 1 ? " b" : " t") + "\">";
            open = style;
        }
        out += HtmlEscaped(Utf8FromCp437(std::string_view(reinterpret_cast<const char*>(chars + c), 1)));
    }
    if (open >= 0) out += "</span>";
    return out;
}

// Chart cells: the text between the vertical bars of a table row, trimmed.
std::vector<std::string> ChartCells(const std::string& cp437) {
    std::vector<std::string> cells;
    const char bar = static_cast<char>(0xB3);
    std::size_t start = cp437.find(bar);
    // Each closing bar is also the opening bar of the next cell, so four bars give three cells.
    // Text outside the outer bars is dropped.
    while (start != std::string::npos) {
        const std::size_t end = cp437.find(bar, start + 1);
        if (end == std::string::npos) break;
        std::string cell = cp437.substr(start + 1, end - start - 1);
        const std::size_t a = cell.find_first_not_of(' ');
        // A blank cell must skip substr, which throws when it is given npos as its start.
        cell = a == std::string::npos ? "" : cell.substr(a, cell.find_last_not_of(' ') - a + 1);
        cells.push_back(cell);
        start = end;
    }
    return cells;
}

char FirstVisible(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    // A blank line gives '\0', which matches none of the box characters callers compare with.
    return a == std::string::npos ? '\0' : s[a];
}

// A chart drawn in box characters, lines first..last, again as a table for screen readers:
// the rows above the first divider are the header.
std::string ChartTable(int first, int last) {
    std::string out = "<table class=\"sr\">\n";
    bool header = true;
    for (int line = first; line <= last; ++line) {
        const std::string text = ViewLineText(line);
        const char lead = FirstVisible(text);
        // 0xC3 is the left end of a divider, so rows from here on are data.
        if (lead == static_cast<char>(0xC3)) header = false;
        // Only lines that begin with a vertical bar hold cells; borders and dividers add no row.
        if (lead != static_cast<char>(0xB3)) continue;
        out += "<tr>";
        for (const std::string& cell : ChartCells(text)) {
            std::string words;
            // Tested before IsDrawingOnly, which counts this dot as drawing too and would leave
            // the cell empty.
            if (cell == "\xFA") {
                words = "none";  // the charts' dot for an empty month
            } else if (!IsDrawingOnly(cell)) {
                words = HtmlEscaped(Utf8FromCp437(cell));
            }
            // A cell without words is still written, so the columns below and above it keep lining
            // up.
            out += header ? "<th>" + words + "</th>" : "<td>" + words + "</td>";
        }
        out += "</tr>\n";
    }
    return out + "</table>\n";
}

std::string LineHtml(int line) {
    const int kind = LineKindValue(chapterView.kind[line]);
    const std::string text = ViewLineText(line);
    // A rule with no text becomes a real hr. With text, the same k class goes on the line's own
    // element, and the rule shows as its background.
    if (kind >= 1 && kind <= 8 && text.empty()) return "<hr class=\"k" + std::to_string(kind) + "\">\n";
    const std::string ruled = (kind >= 1 && kind <= 8) ? " k" + std::to_string(kind) : "";
    // Kind 4 with text becomes a heading, which lets screen readers jump between sections.
    if (kind == 4) return "<h2 class=\"l" + ruled + "\">" + LineSpans(line) + "</h2>\n";
    const std::string hidden = (!text.empty() && IsDrawingOnly(text)) ? " aria-hidden=\"true\"" : "";
    return "<div class=\"l" + ruled + "\"" + hidden + ">" + LineSpans(line) + "</div>\n";
}

// up leads from the page to the site's root: "../" for chapters, empty for the index. The body is
// left open for the caller to close.
std::string PageHead(const std::string& title, const std::string& up) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           HtmlEscaped(title) + "</title>\n<link rel=\"stylesheet\" href=\"" + up + "style.css\">\n</head>\n<body>\n";
}

std::string IssueName() { return menuTitle; }

// File of each part, for the links.
std::string ChapterFile(int chapter) { return TwoDigits(chapter) + ".html"; }

// Each run of other characters becomes one hyphen, with none at either end: "Blue  Sky (Remix)"
// gives "blue-sky-remix".
std::string Slug(const std::string& title) {
    std::string s;
    for (char ch : title) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (std::isalnum(b) != 0 && b < 0x80) {
            s += static_cast<char>(std::tolower(b));
        } else if (!s.empty() && s.back() != '-') {
            s += '-';
        }
    }
    while (!s.empty() && s.back() == '-') s.pop_back();
    return s.empty() ? "untitled" : s;
}

// The music files: the modules in the order of the Music buttons, then the tunes of F1 to F12.
struct MusicFile {
    std::string name;
    TuneCredit credit;
    std::string playedBy;  // the button or key that plays it in the magazine
    Blob bytes;
};
// The index, the README and the export walk this same list, so links and file names agree. Numbers
// count from 1, the credit tables from 0.
std::vector<MusicFile> MusicFiles() {
    std::vector<MusicFile> files;
    for (int k = 1; k <= 4; ++k)
        files.push_back({ModuleFileName(k), kModuleCredits[k - 1], "Music " + std::to_string(k), ModuleImage(k)});
    for (int k = 1; k <= 12; ++k)
        files.push_back({SidTuneFileName(k), kSidTuneCredits[k - 1], "intro, F" + std::to_string(k), SidTuneImage(k)});
    return files;
}

// A menu page as the panel shows it: two columns, the right one ending in the page switch.
std::string MenuList(int page) {
    std::string out = "<div class=\"menu\">\n";
    for (int column = 0; column < 2; ++column) {
        out += "<ul>\n";
        for (int row = 0; row < 5; ++row) {
            const int c = MenuChapter(page, column, row);
            // The test for c >= 1 comes first so that a menu place without a chapter does not
            // index the table.
            if (c >= 1 && chapterAvailable[c] == 1)
                out +=
                    "<li><a href=\"chapters/" + ChapterFile(c) + "\">" + HtmlEscaped(ChapterTitle(c)) + "</a></li>\n";
        }
        if (column == 1)
            out += page == 1 ? "<li><a href=\"#articles\">Articles Menu</a></li>\n"
                             : "<li><a href=\"#charts\">Charts Menu</a></li>\n";
        out += "</ul>\n";
    }
    return out + "</div>\n";
}

// The magazine screen as the program starts it, without rebuilding the tables: a page then
// looks the same whatever was exported before it.
void StartMagazineAfresh() {
    ResetProgramState();
    ResetIntegerBlock();
    BuildPointer();
    ReadButtonTable();
    SetUpMenu();
    BuildStatusTexts();
    ResetWheelReadings();
    SetUpSpectrum();
    ResetMagazineScreen();  // a still page: no wipes
    // DrawChapterPage opens the wanted chapter after this one, as a reader would from the running
    // magazine.
    OpenChapter(11, 0);
}

}  // namespace

// ---- Public pieces.

std::string Utf8FromCp437(std::string_view text) {
    std::string out;
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        AppendUtf8(out, CodePoint(b));
    }
    return out;
}

std::string ChapterPlainText(int chapter) {
    // Replaces whatever chapter chapterView held before.
    LoadChapter(chapter);
    std::string out;
    for (int line = 0; line < chapterView.lineCount; ++line) out += Utf8FromCp437(ViewLineText(line)) + "\n";
    return out;
}

std::string StyleSheet() {
    // .sr shrinks the chart tables to a clipped pixel instead of using display:none, which would
    // hide them from screen readers as well.
    std::string css =
        "html{background:#000;color:#C8C8C8}\n"
        "body{margin:0;padding:1em 0;font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",monospace;font-size:16px}\n"
        "a{color:#4CB2FC}\na:visited{color:#B0FEB0}\n"
        "header,nav.bar,main.index{max-width:82ch;margin:0 auto;padding:0 1ch}\n"
        "h1{font-size:1.25em;color:#FCB24C;margin:.5em 0}\n"
        "main.index h2{font-size:1em;color:#B0FEB0;margin:1.5em 0 .5em}\n"
        ".menu{display:flex}\n.menu ul{list-style:none;padding:0;margin:0;width:28ch}\n.menu li::before{content:\"> "
        "\"}\n"
        "ul.plain{list-style:none;padding:0}\n"
        ".page{width:80ch;margin:0 auto;padding:0 1ch;background:#000;line-height:1.2;font-weight:bold}\n"
        ".l{margin:0;min-height:1.2em;font-size:1em;white-space:pre}\n"
        "hr{border:0;margin:0;height:1.2em}\n"
        ".b{font-weight:bold}\n.t{font-weight:300}\n.f0{visibility:hidden}\n"
        ".sr{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap}\n";
    // One class per colour variant, numbered as LineSpans writes them.
    for (int v = 1; v <= kColourVariants; ++v) css += ".c" + std::to_string(v) + "{color:" + Hex(InkColour(v)) + "}\n";
    for (int kind = 1; kind <= 8; ++kind) css += RuleCss(kind);
    return css;
}

std::string ChapterHtml(int chapter) {
    LoadChapter(chapter);
    const std::string title = ChapterTitle(chapter);
    std::string out = PageHead(title + " - " + IssueName(), "../");
    std::string nav = "<a href=\"../index.html\">" + HtmlEscaped(IssueName()) + "</a> | <a href=\"../text/" +
                      TwoDigits(chapter) + ".txt\">plain text</a>";
    if (chapter > 1) nav += " | <a href=\"" + ChapterFile(chapter - 1) + "\" rel=\"prev\">previous</a>";
    if (chapter < kChapterCount) nav += " | <a href=\"" + ChapterFile(chapter + 1) + "\" rel=\"next\">next</a>";
    out += "<header>\n<nav class=\"bar\">" + nav + "</nav>\n<h1>" + HtmlEscaped(title) +
           "</h1>\n</header>\n<main class=\"page\">\n";
    const int n = chapterView.lineCount;
    for (int line = 0; line < n; ++line) {
        // 0xDA is the top left corner of a box, so a chart may start here; its end is the next
        // line led by the bottom left corner, 0xC0.
        if (FirstVisible(ViewLineText(line)) == static_cast<char>(0xDA)) {
            int last = line;
            while (last + 1 < n && FirstVisible(ViewLineText(last)) != static_cast<char>(0xC0)) ++last;
            // The search also stops at the chapter's last line. Without a closing corner there,
            // the line is written as an ordinary one.
            if (FirstVisible(ViewLineText(last)) == static_cast<char>(0xC0)) {
                // The drawn chart is hidden from screen readers and followed by the table made for
                // them.
                out += "<div class=\"chart\">\n<div aria-hidden=\"true\">\n";
                for (int i = line; i <= last; ++i) out += LineHtml(i);
                out += "</div>\n" + ChartTable(line, last) + "</div>\n";
                // The loop's own increment then moves on to the line after the chart.
                line = last;
                continue;
            }
        }
        out += LineHtml(line);
    }
    return out + "</main>\n</body>\n</html>\n";
}

std::string SidTuneFileName(int tune) {
    // The number keeps names apart even when two titles are equal: tune 3 called "Blue Sky" would
    // be "sid03-blue-sky.sid".
    return "sid" + TwoDigits(tune) + "-" + Slug(kSidTuneCredits[tune - 1].title) + ".sid";
}

std::string ModuleFileName(int module) {
    return "xm" + std::to_string(module) + "-" + Slug(kModuleCredits[module - 1].title) + ".xm";
}

std::string IndexHtml(bool withPage) {
    std::string out = PageHead(IssueName(), "");
    out += "<header>\n<h1>" + HtmlEscaped(IssueName()) + "</h1>\n</header>\n<main class=\"index\">\n";
    if (withPage)
        out +=
            "<p><a href=\"play.html\">Read and hear the magazine itself in the browser</a>: the intro with its "
            "tunes, the skins and the music</p>\n";
    // The ids charts and articles are also where the page switches written by MenuList lead.
    out += "<nav aria-labelledby=\"charts\">\n<h2 id=\"charts\">Charts</h2>\n" + MenuList(1) + "</nav>\n";
    out += "<nav aria-labelledby=\"articles\">\n<h2 id=\"articles\">Articles</h2>\n" + MenuList(2) + "</nav>\n";
    out += "<h2>Rules and help</h2>\n<ul class=\"plain\">\n<li><a href=\"chapters/" + ChapterFile(kRulesChapter) +
           "\">Rules</a></li>\n<li><a href=\"chapters/" + ChapterFile(kHelpChapter) + "\">Help</a></li>\n</ul>\n";
    out += "<h2 id=\"music\">Music</h2>\n<ul class=\"plain\">\n";
    for (const MusicFile& m : MusicFiles())
        out += "<li><a href=\"music/" + m.name + "\">" + HtmlEscaped(m.credit.title) + "</a> by " +
               HtmlEscaped(m.credit.composer) + " (" + m.playedBy + ")</li>\n";
    out += "<li><a href=\"music/README.txt\">About the music files</a></li>\n</ul>\n";
    out += "<h2>Every chapter</h2>\n<ul class=\"plain\">\n";
    // Lists chapters the menu leaves out too, and marks them so; rules and help go unmarked
    // because they have their own links above.
    for (int c = 1; c <= kChapterCount; ++c) {
        out += "<li>" + TwoDigits(c) + " <a href=\"chapters/" + ChapterFile(c) + "\">" + HtmlEscaped(ChapterTitle(c)) +
               "</a> (<a href=\"text/" + TwoDigits(c) + ".txt\">text</a>, <a href=\"pages/" + PageFileName(c, 0, 1) +
               "\">page images</a>" + (chapterAvailable[c] == 1 || c == kHelpChapter || c == kRulesChapter ? "" : ", not in the menu") +
               ")</li>\n";
    }
    return out + "</ul>\n</main>\n</body>\n</html>\n";
}

std::string MusicReadme() {
    std::string out = IssueName() + ": the music\n\n";
    out +=
        "The .xm files are Extended Modules (4 channels) for any XM module player; in the magazine\n"
        "the Music 1 to Music 4 buttons play them. The .sid files are PSID tunes (version 2) for any\n"
        "player of C64 SID music; in the magazine the intro plays one, chosen at random, and F1 to F12\n"
        "pick another. The files are byte for byte the ones built into the program.\n\n";
    for (const MusicFile& m : MusicFiles())
        out += "  " + m.name + "\n      " + m.credit.title + ", by " + m.credit.composer + " (" + m.playedBy + ")\n";
    return out;
}

int ChapterPageCount(int chapter) {
    const int m = ChapterLineCount(chapter) - kPageRows;
    return m <= 0 ? 1 : 1 + (m + kPageRows - 1) / kPageRows;
}

std::string PageFileName(int chapter, int page, int skin) {
    char n[16];
    std::snprintf(n, sizeof n, "%03d", page + 1);
    return TwoDigits(chapter) + "-" + n + "-" + kSkinNames[skin == 2 ? 2 : 1] + ".png";
}

void DrawChapterPage(int chapter, int page, int skin) {
    StartMagazineAfresh();
    activeSkin = skin == 2 ? 2 : 1;
    // The line asked for may lie past the last top line: page 3 of 100 lines asks for 99 but is
    // shown from 67.
    OpenChapter(chapter, page * kPageRows);
    FollowMenuPage();  // the page button the next frame lights
    ChapterView& v = chapterView;
    // A short chapter sits at a fixed offset instead of scrolling, and gets no scrollbar thumb
    // below.
    if (v.lineCount <= kShortChapterLines) v.scrollOffset = kShortChapterOffset;
    RedrawPage();
    if (v.lineCount > kShortChapterLines) DrawScrollbarThumb();
}

int ExportIssue(const std::string& dir, bool force, const std::string& webPage) {
    std::string page;
    // Read before the target is touched, so an unreadable or empty page ends the export without
    // creating a folder.
    if (!webPage.empty()) {
        std::ifstream in(webPage, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in || bytes.str().empty()) {
            std::fprintf(stderr, "varnholtquillmere: cannot read the page %s\n", webPage.c_str());
            return 2;
        }
        page = bytes.str();
    }
    Target t;
    if (!OpenTarget(dir, force, t)) {
        if (t.fd >= 0) ::close(t.fd);
        return 2;
    }
    // Runs once, ahead of the writers; the fresh start made for each page image resets the screen
    // but does not build these tables again.
    BuildStartUpState();
    BuildBackgrounds(0, 0, 799, 599, 0, 0);
    // The chain stops at the first failure. Files already finished stay in the folder.
    bool ok = WriteText(t.fd, "style.css", Shown(t, "style.css"), StyleSheet()) &&
              WriteText(t.fd, "index.html", Shown(t, "index.html"), IndexHtml(!page.empty())) &&
              (page.empty() || WriteText(t.fd, "play.html", Shown(t, "play.html"), page));
    if (ok) Progress(1, page.empty() ? "index.html, style.css" : "index.html, style.css, play.html");

    const char* folders[4] = {"chapters", "text", "pages", "music"};
    // In the order of folders: chapters, text, pages, music. -1 marks one that was not opened,
    // which the closing loop skips.
    int fd[4] = {-1, -1, -1, -1};
    for (int i = 0; i < 4 && ok; ++i) {
        fd[i] = OpenFolder(t.fd, folders[i], Shown(t, folders[i]));
        ok = fd[i] >= 0;
    }
    for (int c = 1; c <= kChapterCount && ok; ++c) {
        const std::string name = ChapterFile(c);
        ok = WriteText(fd[0], name, Shown(t, "chapters/" + name), ChapterHtml(c));
    }
    if (ok) Progress(2, "chapters: " + std::to_string(kChapterCount) + " HTML files");
    for (int c = 1; c <= kChapterCount && ok; ++c) {
        const std::string name = TwoDigits(c) + ".txt";
        ok = WriteText(fd[1], name, Shown(t, "text/" + name), ChapterPlainText(c));
    }
    if (ok) Progress(3, "text: " + std::to_string(kChapterCount) + " plain-text files");
    int pages = 0;
    for (int c = 1; c <= kChapterCount && ok; ++c) {
        const int n = ChapterPageCount(c);
        for (int p = 0; p < n && ok; ++p) {
            for (int skin = 1; skin <= 2 && ok; ++skin) {
                DrawChapterPage(c, p, skin);
                // Reads the shared frameBuffer, so it has to follow DrawChapterPage before the
                // next page is drawn.
                const std::vector<unsigned char> png = EncodePng(frameBuffer, kFrameWidth, kFrameHeight, kPngLevel);
                const std::string name = PageFileName(c, p, skin);
                ok = WriteFileAt(fd[2], name, Shown(t, "pages/" + name), png.data(), png.size());
                ++pages;
            }
        }
    }
    if (ok) Progress(4, "pages: " + std::to_string(pages) + " PNG images");
    for (const MusicFile& m : MusicFiles()) {
        if (!ok) break;
        ok = WriteFileAt(fd[3], m.name, Shown(t, "music/" + m.name), m.bytes.data, m.bytes.size);
    }
    ok = ok && WriteText(fd[3], "README.txt", Shown(t, "music/README.txt"), MusicReadme());
    if (ok) Progress(5, "music: 12 SID tunes, 4 modules, README.txt");
    // Reached after success and failure alike, so the descriptors are closed either way.
    for (int f : fd)
        if (f >= 0) ::close(f);
    ::close(t.fd);
    return ok ? 0 : 2;
}
