// The web edition: what an export writes, checked against the program's own tables and
// renderer, and how it refuses a target it cannot use.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/export.h"
#include "app/program.h"
#include "content/assets.h"
#include "content/chapter_view.h"
#include "content/content_table.h"
#include "content/text_source.h"
#include "display/frame.h"
#include "magazine/magazine.h"

namespace fs = std::filesystem;

namespace {

// Runs the exporter into folders under the temporary directory and compares what it writes with
// the program's own content table, renderer and embedded assets. The ExportedIssue tests share one
// export, read into a map once and then only looked at, while the target tests fork a child for
// each run so that limits and user changes die with it. HTML, PNG and text are read back by small
// helpers here, so a page is judged by what it shows. Drawing goes through the global frameBuffer,
// so a frame has to be copied before the next page is drawn.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives a path that does not exist yet: leftovers of that name are removed and nothing is created,
// so callers may use it for a folder or for a single file. The process id keeps test processes
// running side by side out of each other's way.
fs::path FreshFolder(const std::string& name) {
    const fs::path p = fs::temp_directory_path() / ("vqm_export_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(p);
    return p;
}

// Every regular file under root by its path relative to root, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
    // Folders leave no entry, so an empty folder goes unnoticed here. The map is sorted by name,
    // which lets two trees be compared with a plain ==.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadFile(e.path());
    return files;
}

// The pixels of a PNG as the exporter writes it: 8-bit RGB, filter 0 on every row.
std::vector<std::uint32_t> DecodePng(const std::string& png, int* w, int* h) {
    // PNG numbers are big-endian. The casts to unsigned char keep bytes above 0x7F from being
    // sign-extended: 00 00 03 20 reads as 800.
    auto be32 = [&png](std::size_t at) {
        return static_cast<std::uint32_t>(
            static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
            static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]));
    };
    // The compressed data may be split over several IDAT chunks that form one zlib stream, so it
    // is collected whole before it is inflated.
    std::string idat;
    *w = *h = 0;
    // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte checksum, so 12 bytes come on top of the data. The checksums are not compared.
    for (std::size_t pos = 8; pos + 12 <= png.size();) {
        const std::uint32_t n = be32(pos);
        const std::string type = png.substr(pos + 4, 4);
        // The data of IHDR begins with the width and then the height, 4 bytes each.
        if (type == "IHDR") {
            *w = static_cast<int>(be32(pos + 8));
            *h = static_cast<int>(be32(pos + 12));
        }
        if (type == "IDAT") idat += png.substr(pos + 8, n);
        pos += 12 + n;
    }
    // Each row is one filter byte followed by three bytes per pixel: 800 pixels make 2401 bytes.
    const std::size_t stride = static_cast<std::size_t>(*w) * 3 + 1;
    std::vector<unsigned char> raw(stride * static_cast<std::size_t>(*h));
    uLongf size = static_cast<uLongf>(raw.size());
    // A missing header leaves the size at 0 by 0 and so raw empty. Too little data, too much or a
    // damaged stream also ends in an empty result, which the caller sees as a wrong pixel count.
    if (raw.empty() ||
        uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), static_cast<uLong>(idat.size())) !=
            Z_OK ||
        size != raw.size())
        return {};
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < *h; ++y) {
        const unsigned char* row = raw.data() + stride * static_cast<std::size_t>(y);
        // Any other filter would store differences from neighbouring pixels, and the bytes could
        // not be taken as colours directly.
        if (row[0] != 0) return {};
        for (int x = 0; x < *w; ++x)
            pixels.push_back(static_cast<std::uint32_t>(row[1 + 3 * x] << 16 | row[2 + 3 * x] << 8 | row[3 + 3 * x]));
    }
    // Pixels are packed as 0xRRGGBB, the form in which frameBuffer is compared with them.
    return pixels;
}

// The chapter's lines as the content table holds them: up to the last end marker.
std::vector<std::string> ContentLines(int chapter) {
    // ContentAt takes the line first and the chapter second. Text beyond 80 characters is cut off,
    // so what the tests expect of a line is at most one screen row wide.
    const int end = ChapterLineCount(chapter);
    std::vector<std::string> lines;
    for (int line = 0; line < end; ++line) lines.emplace_back(ContentAt(line, chapter).text.substr(0, 80));
    return lines;
}

// Returns only lines that end in a newline. For "a\nb" it gives "a" and records a failure, because
// start stops at 2 while the size is 3. An empty string gives no lines and no failure.
std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(s.substr(start, nl - start));
    EXPECT_EQ(start, s.size()) << "the last line has no newline";
    return lines;
}

// Chapter numbers in file names are padded so that they sort in order: 4 becomes "04".
std::string TwoDigits(int n) {
    char s[16];
    std::snprintf(s, sizeof s, "%02d", n);
    return s;
}

// One export of the whole issue, shared by the tests that read it.
class ExportedIssue : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The results are static because googletest
    // builds a new fixture object for each test.
    static void SetUpTestSuite() {
        dir = new fs::path(FreshFolder("issue"));
        testing::internal::CaptureStdout();
        const int status = ExportIssue(dir->string(), false);
        // Ends the capture before the status is asserted; a failing assertion returns at once and
        // would otherwise leave stdout captured.
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, 0);
        // Read into memory once, so the tests do not go back to the disk for these files.
        files = new std::map<std::string, std::string>(Tree(*dir));
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir);
        delete dir;
        delete files;
    }
    // An unknown name records a failure and yields an empty string, so the test carries on instead
    // of dereferencing the end iterator. The empty string is static because a reference to it is
    // returned.
    static const std::string& File(const std::string& name) {
        static const std::string none;
        const auto it = files->find(name);
        EXPECT_NE(it, files->end()) << name;
        return it == files->end() ? none : it->second;
    }
    // Both pointers are owned by the suite: set in SetUpTestSuite, freed in TearDownTestSuite and
    // only read in between.
    static fs::path* dir;
    static std::map<std::string, std::string>* files;
};
fs::path* ExportedIssue::dir = nullptr;
std::map<std::string, std::string>* ExportedIssue::files = nullptr;

// Comparing whole sets catches a surplus file as well as a missing one.
TEST_F(ExportedIssue, WritesExactlyTheListedFiles) {
    std::set<std::string> expected = {"index.html", "style.css", "music/README.txt"};
    for (int c = 1; c <= kChapterCount; ++c) {
        expected.insert("chapters/" + TwoDigits(c) + ".html");
        expected.insert("text/" + TwoDigits(c) + ".txt");
        // Pages count from 0 in calls but from 1 in file names, and skins count from 1 in both.
        // Page 0 of chapter 4 in skin 1 is therefore 04-001-grunge.png.
        for (int p = 0; p < ChapterPageCount(c); ++p)
            for (int skin = 1; skin <= 2; ++skin) expected.insert("pages/" + PageFileName(c, p, skin));
    }
    for (int k = 1; k <= 12; ++k) expected.insert("music/" + SidTuneFileName(k));
    for (int k = 1; k <= 4; ++k) expected.insert("music/" + ModuleFileName(k));
    std::set<std::string> written;
    for (const auto& [name, bytes] : *files) written.insert(name);
    EXPECT_EQ(written, expected);  // also: no temporary file left behind
    EXPECT_EQ(PageFileName(4, 0, 1), "04-001-grunge.png");
    EXPECT_EQ(PageFileName(12, 9, 2), "12-010-carbon.png");
    // A page is what Page Down reaches: the last one ends on the chapter's last line.
    BuildStartUpState();
    for (int c = 1; c <= kChapterCount; ++c) {
        const int n = static_cast<int>(ContentLines(c).size());
        // 33 lines fit on a page and the division rounds up: 33 lines give 1 page, 34 give (34 +
        // 32) / 33 = 2. The separate case also gives an empty chapter one page, where the division
        // alone would give 0.
        EXPECT_EQ(ChapterPageCount(c), n <= 33 ? 1 : (n + 32) / 33) << c;
    }
}

// Checks the conversion both ways: the exported text must decode to the stored bytes, and the
// stored bytes must encode to the exported text. An error made in one direction cannot hide behind
// the other.
TEST_F(ExportedIssue, PlainTextIsTheChapterTextInUnicode) {
    for (int c = 1; c <= kChapterCount; ++c) {
        const std::vector<std::string> content = ContentLines(c);
        const std::vector<std::string> text = SplitLines(File("text/" + TwoDigits(c) + ".txt"));
        // Fatal, because the loop below uses the same index for both lists.
        ASSERT_EQ(text.size(), content.size()) << "chapter " << c;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Back through the build's own reading of the sources: each character is the one stored.
            std::string back;
            // DecodeUtf8 moves this position past each character it reads. If it refuses a
            // sequence the loop stops early, and the shortened result no longer equals the stored
            // line.
            std::size_t at = 0;
            char32_t u = 0;
            while (at < text[i].size() && textsrc::detail::DecodeUtf8(text[i], at, u))
                back += static_cast<char>(textsrc::Cp437FromUnicode(u));
            EXPECT_EQ(back, content[i]) << "chapter " << c << " line " << i;
            EXPECT_EQ(text[i], Utf8FromCp437(content[i])) << "chapter " << c << " line " << i;
        }
    }
}

// Draws every page again in this process and compares it pixel by pixel with the exported image.
// Start-up state and backgrounds are built first, before any page is drawn.
TEST_F(ExportedIssue, PageImagesAreTheFramesTheProgramDraws) {
    BuildStartUpState();
    BuildBackgrounds(0, 0, 799, 599, 0, 0);
    std::vector<std::uint32_t> previous;
    for (int c = 1; c <= kChapterCount; ++c) {
        for (int p = 0; p < ChapterPageCount(c); ++p) {
            // Holds both skins of the page so that they can be compared once the inner loop is
            // done.
            std::vector<std::uint32_t> skins[2];
            for (int skin = 1; skin <= 2; ++skin) {
                const std::string name = PageFileName(c, p, skin);
                int w = 0, h = 0;
                const std::vector<std::uint32_t> png = DecodePng(File("pages/" + name), &w, &h);
                ASSERT_EQ(w, 800) << name;
                ASSERT_EQ(h, 600) << name;
                DrawChapterPage(c, p, skin);
                // A copy, since the next DrawChapterPage reuses the same global buffer.
                const std::vector<std::uint32_t> frame(frameBuffer, frameBuffer + kFramePixels);
                ASSERT_EQ(png.size(), frame.size()) << name;
                // Differences are counted rather than the vectors compared, so a failure prints
                // one number and not 480000 pixels.
                std::size_t differing = 0;
                for (std::size_t i = 0; i < frame.size(); ++i) differing += png[i] != frame[i];
                EXPECT_EQ(differing, 0u) << name;
                skins[skin - 1] = png;
            }
            EXPECT_NE(skins[0], skins[1]) << "chapter " << c << " page " << p << ": both skins alike";
            // The first page of a chapter has no predecessor within it; previous still holds a
            // page of the chapter before.
            if (p > 0) {
                EXPECT_NE(skins[0], previous) << "chapter " << c << " page " << p << " repeats";
            }
            previous = skins[0];
        }
    }
    // Drawn in another order, a page is the same frame: nothing of one page leaks into the next.
    DrawChapterPage(4, 3, 2);
    // The loop ended on the last page of the last chapter, so this page was drawn after quite
    // different content than the first time. EXPECT_TRUE around == keeps a failure from printing
    // both frames.
    int w = 0, h = 0;
    EXPECT_TRUE(DecodePng(File("pages/" + PageFileName(4, 3, 2)), &w, &h) ==
                std::vector<std::uint32_t>(frameBuffer, frameBuffer + kFramePixels));
}

// The music must leave the program unaltered, byte for byte.
TEST_F(ExportedIssue, MusicFilesAreTheEmbeddedAssets) {
    for (int k = 1; k <= 12; ++k) {
        // The string is built from pointer and length, so zero bytes inside the tune do not end it
        // early.
        const Blob b = SidTuneImage(k);
        EXPECT_EQ(File("music/" + SidTuneFileName(k)), std::string(reinterpret_cast<const char*>(b.data), b.size)) << k;
    }
    for (int k = 1; k <= 4; ++k) {
        const Blob b = ModuleImage(k);
        EXPECT_EQ(File("music/" + ModuleFileName(k)), std::string(reinterpret_cast<const char*>(b.data), b.size)) << k;
    }
    const std::string readme = File("music/README.txt");
    // The readme has to mention each file by the name it was actually written under.
    for (int k = 1; k <= 12; ++k) EXPECT_NE(readme.find(SidTuneFileName(k)), std::string::npos) << k;
    for (int k = 1; k <= 4; ++k) EXPECT_NE(readme.find(ModuleFileName(k)), std::string::npos) << k;
    // Names by title stay plain file names whatever the title holds.
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(SidTuneFileName(k).find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-."), std::string::npos);
}

// Compares with the suite's first export, made earlier in the same process. State left behind by
// that run or by the drawing tests would show up as a difference, and so would a time stamp in a
// file.
TEST_F(ExportedIssue, ASecondExportIsByteIdentical) {
    const fs::path again = FreshFolder("again");
    testing::internal::CaptureStdout();
    ASSERT_EQ(ExportIssue(again.string(), false), 0);
    const std::string progress = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Tree(again) == *files);
    fs::remove_all(again);
    // One line per finished part, counted.
    const std::vector<std::string> lines = SplitLines(progress);
    // Fatal, because the loop below derives its expected counters from the number of lines.
    ASSERT_EQ(lines.size(), 5u) << progress;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Builds the prefixes "[1/5] " to "[5/5] ". Adding the index to '1' works only while the
        // number of parts has a single digit.
        const char count[] = {'[', static_cast<char>('1' + i), '/', '5', ']', ' ', '\0'};
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(lines[i].rfind(count, 0), 0u) << lines[i];
    }
}

// The text a browser shows for a piece of HTML: tags dropped, entities read back.
std::string VisibleText(const std::string& html) {
    // The order of the three tests in the loop matters: '<' sets the flag before the character
    // would be appended and '>' clears it afterwards, so neither bracket of a tag reaches the
    // output.
    std::string out;
    bool tag = false;
    for (char ch : html) {
        if (ch == '<') tag = true;
        if (!tag) out += ch;
        if (ch == '>') tag = false;
    }
    // The ampersand comes last. Decoded first, "&amp;lt;" would turn into "&lt;" and then wrongly
    // into "<".
    for (const auto& [entity, ch] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        for (std::size_t at; (at = out.find(entity)) != std::string::npos;) out.replace(at, entity.size(), ch);
    }
    return out;
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
std::size_t Count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// Walks the content table beside the visible text of the page, and counts from the table how many
// headings, rules and charts the markup should have.
TEST_F(ExportedIssue, ChapterPagesCarryTheTextHeadingsAndCharts) {
    for (int c = 1; c <= kChapterCount; ++c) {
        const std::string html = File("chapters/" + TwoDigits(c) + ".html");
        EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u) << c;
        EXPECT_EQ(Count(html, "<title>"), 1u) << c;
        // Each line of the chapter is on the page as one line of text, in order.
        const std::string text = VisibleText(html);
        // End of the last match. Each search starts here, so a line that is out of order, or is
        // there only once but needed twice, is not found.
        std::size_t at = 0;
        int headings = 0, charts = 0, rules = 0;
        for (std::size_t line = 0; const std::string& cp437 : ContentLines(c)) {
            // The kind comes from the table, not from the page. The increment happens here, which
            // is why the message below says line - 1.
            const std::string kind(ContentAt(static_cast<int>(line++), c).lineKind);
            std::string shown = Utf8FromCp437(cp437);
            // Trailing blanks are not required on the page. For a line of blanks the search gives
            // npos, and npos + 1 wraps to 0, so the whole line is erased.
            shown.erase(shown.find_last_not_of(' ') + 1);
            // A line of kind 4 is a heading only if it has text. With no characters at all it
            // counts as a rule instead, like an empty line of any other kind but 0.
            if (kind == "4" && !shown.empty()) ++headings;
            if (kind != "0" && cp437.empty()) ++rules;
            // 0xDA is the upper left corner of a box in the code page. A line whose first
            // character other than a blank is that corner opens a chart.
            if (cp437.find_first_not_of(' ') != std::string::npos && cp437[cp437.find_first_not_of(' ')] == '\xDA')
                ++charts;
            // An empty line matches at once and leaves the position where it is.
            const std::size_t found = text.find(shown, at);
            ASSERT_NE(found, std::string::npos) << "chapter " << c << " line " << line - 1 << ": " << shown;
            at = found + shown.size();
        }
        // The tags are searched without their closing bracket, so ones with attributes count as
        // well.
        EXPECT_EQ(Count(html, "<h2"), static_cast<std::size_t>(headings)) << c;
        EXPECT_EQ(Count(html, "<hr"), static_cast<std::size_t>(rules)) << c;
        EXPECT_EQ(Count(html, "<table"), static_cast<std::size_t>(charts)) << c;
    }
}

// Looks at the first table of chapter 1 only.
TEST_F(ExportedIssue, ChartsAreTablesWithOneCellPerColumn) {
    const std::string html = File("chapters/01.html");
    const std::size_t start = html.find("<table");
    ASSERT_NE(start, std::string::npos);
    const std::string table = html.substr(start, html.find("</table>", start) - start);
    // Read line by line, so the test relies on each table row standing on a line of its own that
    // begins with <tr>.
    std::istringstream rows(table);
    std::size_t columns = 0, bodyRows = 0;
    for (std::string row; std::getline(rows, row);) {
        if (row.rfind("<tr>", 0) != 0) continue;
        const std::size_t cells = Count(row, "<td>") + Count(row, "<th>");
        // The first row sets the number of columns that the later rows must match, and may hold
        // header cells only.
        if (columns == 0) {
            columns = cells;
            EXPECT_EQ(Count(row, "<th>"), cells) << "the first row is the header";
        }
        EXPECT_EQ(cells, columns) << row;
        // Adds 1 for a row with at least one data cell, so the header row is not counted.
        bodyRows += Count(row, "<td>") > 0;
        EXPECT_EQ(row.find("\xE2\x96\x88"), std::string::npos) << "bars are not read out: " << row;  // █
    }
    // Without these two checks a table with no rows would pass, as the loop would have compared
    // nothing.
    EXPECT_GT(columns, 2u);
    EXPECT_GT(bodyRows, 2u);
}

// Checks that the links exist anywhere on the page, then the order of the chapter links within the
// menus alone.
TEST_F(ExportedIssue, IndexLinksTheMenusEveryChapterAndTheMusic) {
    const std::string index = File("index.html");
    // The title comes from the program's own menuTitle, not from a copy of the text here.
    EXPECT_NE(index.find("<title>" + menuTitle + "</title>"), std::string::npos);
    for (int c = 1; c <= kChapterCount; ++c)
        EXPECT_NE(index.find("href=\"chapters/" + TwoDigits(c) + ".html\""), std::string::npos) << c;
    for (int k = 1; k <= 12; ++k)
        EXPECT_NE(index.find("href=\"music/" + SidTuneFileName(k) + "\""), std::string::npos) << k;
    for (int k = 1; k <= 4; ++k)
        EXPECT_NE(index.find("href=\"music/" + ModuleFileName(k) + "\""), std::string::npos) << k;
    // The menu rows in the panel's order, each once in the menus before anything else.
    const std::string menus = index.substr(0, index.find("Rules and help"));
    std::size_t at = 0;
    for (int page = 1; page <= 2; ++page)
        for (int column = 0; column < 2; ++column)
            for (int row = 0; row < 5; ++row) {
                const int c = MenuChapter(page, column, row);
                // Menu places without a chapter, and chapters that are not available, need no link
                // in the menus.
                if (c < 1 || chapterAvailable[c] != 1) continue;
                // Searching on from the previous link proves the order: a chapter listed too early
                // is not found.
                const std::size_t found = menus.find("chapters/" + TwoDigits(c) + ".html", at);
                ASSERT_NE(found, std::string::npos) << "menu page " << page << " chapter " << c;
                at = found;
            }
    // These chapters are linked from the index, as the first loop demands, but must not appear
    // among the menus.
    for (int c = 17; c <= 20; ++c) EXPECT_EQ(menus.find("chapters/" + TwoDigits(c) + ".html"), std::string::npos) << c;
}

TEST(ExportText, CodePageMapsToItsUnicodeForms) {
    // Fixed pairs, independent of the program's table. Control codes such as 0x04 and 0x1F come
    // out as a blank.
    const std::pair<unsigned char, const char*> known[] = {
        {'A', "A"},       {'~', "~"},       {0x7F, "\u2302"}, {0x82, "\u00E9"}, {0xB0, "\u2591"}, {0xB3, "\u2502"},
        {0xBF, "\u2510"}, {0xC0, "\u2514"}, {0xC4, "\u2500"}, {0xD9, "\u2518"}, {0xDA, "\u250C"}, {0xDB, "\u2588"},
        {0xDC, "\u2584"}, {0xDD, "\u258C"}, {0xDE, "\u2590"}, {0xDF, "\u2580"}, {0xE1, "\u00DF"}, {0xFA, "\u00B7"},
        {0xFE, "\u25A0"}, {0xB7, "\u2556"}, {0xFF, "\u00A0"}, {0x04, " "},      {0x1F, " "},
    };
    for (const auto& [b, utf8] : known) EXPECT_EQ(Utf8FromCp437(std::string(1, static_cast<char>(b))), utf8) << int(b);
    // Every code with a glyph maps to its own code point and back.
    std::set<char32_t> seen;
    // Starts at 0x20 because the control codes below share the blank and could not be mapped back.
    for (int b = 0x20; b <= 0xFF; ++b) {
        const std::string utf8 = Utf8FromCp437(std::string(1, static_cast<char>(b)));
        std::size_t at = 0;
        char32_t u = 0;
        ASSERT_TRUE(textsrc::detail::DecodeUtf8(utf8, at, u)) << b;
        // The whole string must be used up: one byte gives exactly one character.
        EXPECT_EQ(at, utf8.size()) << b;
        // insert reports false for a code point seen before, which would make two bytes
        // indistinguishable in the export.
        EXPECT_TRUE(seen.insert(u).second) << b;
        EXPECT_EQ(textsrc::Cp437FromUnicode(u), b);
    }
}

// ---- Targets the export cannot use: one line on stderr and exit 2, in a child process so
// that a file-size limit or a changed user stays there.

struct Outcome {
    // -1 when there was no pipe or the child ended by a signal, so it cannot be confused with a
    // real exit code.
    int exitCode;
    std::string stderrText;
};

// Forks, runs the export in the child and returns its exit code with all it wrote to stderr. The
// before function runs in the child only, so the limits or user it sets never touch the test
// process.
Outcome RunExportInChild(const std::string& dir, bool force, const std::function<void()>& before) {
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) return {-1, "pipe"};
    // Anything still buffered would be copied by fork and written twice, once by each process.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFd[0]);
        ::dup2(pipeFd[1], 2);
        std::freopen("/dev/null", "w", stdout);
        // Runs after the redirection, so a message from here lands in the pipe too.
        if (before) before();
        const int code = ExportIssue(dir, force);
        // _exit does not flush the stdio buffers. It is used because a normal exit would run the
        // exit handlers inherited from the test process.
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(pipeFd[1]);
    // The parent has closed its own write end, since read would otherwise never report the end of
    // the data. Reading comes before waitpid so that a child with much to say cannot block on a
    // full pipe.
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFd[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// Runs the child as an ordinary user when the tests run as root, who may write anywhere.
void AsOrdinaryUser() {
    if (::geteuid() != 0) return;
    const passwd* nobody = ::getpwnam("nobody");
    // The group has to go first: once the user is no longer root, the process may not change its
    // group. Exit code 99 matches no expected result, so a failed change shows as a failed test.
    if (nobody == nullptr || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(99);
}

void LimitFileSize() {
    // The default action of this signal ends the process, which would be reported as -1 and not as
    // exit code 2.
    std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG, as on a full disk
    // The limit holds for each file, not for their sum. Smaller files are still written whole, and
    // the export fails at the first that grows past 60000 bytes.
    const rlimit limit = {60000, 60000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// The targets are prepared in the test process with its full rights; only the export itself runs
// under the restrictions of the case.
TEST(ExportTargets, EachBadTargetGivesOneLineAndExit2) {
    const fs::path base = FreshFolder("targets");
    fs::create_directories(base);
    fs::permissions(base, fs::perms::all);  // an ordinary user reaches the cases inside
    struct Case {
        const char* name;
        std::function<std::string()> prepare;  // makes the target, returns DIR
        bool force;
        // Handed to the child to run before the export; null when the case needs no restriction.
        std::function<void()> inChild;
        const char* named;  // what the line names, relative to base
    };
    // A trailing slash in the last field, as in "ro/", asks for the name of something inside the
    // folder and not just the folder itself.
    const Case cases[] = {
        {"a file as DIR",
         [&] {
             std::ofstream(base / "file") << "x";
             return (base / "file").string();
         },
         false, nullptr, "file"},
        {"a folder that is not empty",
         [&] {
             fs::create_directories(base / "full");
             std::ofstream(base / "full/keep.txt") << "mine";
             return (base / "full").string();
         },
         false, nullptr, "full"},
        {"a read-only folder",
         [&] {
             fs::create_directories(base / "ro");
             fs::permissions(base / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
             return (base / "ro").string();
         },
         false, AsOrdinaryUser, "ro/"},
        {"a folder whose parent is missing", [&] { return (base / "missing/issue").string(); }, false, nullptr,
         "missing/issue"},
        {"a write error part-way", [&] { return (base / "limited").string(); }, false, LimitFileSize, "limited/"},
        {"a link inside DIR that leads out of it",
         [&] {
             // Force is on for this case, since the link already makes the folder non-empty and
             // the refusal would otherwise come from that.
             fs::create_directories(base / "linked");
             fs::create_directories(base / "outside");
             fs::create_directory_symlink(base / "outside", base / "linked/pages");
             return (base / "linked").string();
         },
         true, nullptr, "linked/pages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = c.prepare();
        const Outcome o = RunExportInChild(dir, c.force, c.inChild);
        EXPECT_EQ(o.exitCode, 2);
        // Exactly one newline means one complete line: neither silence nor a second message.
        EXPECT_EQ(Count(o.stderrText, "\n"), 1u) << o.stderrText;
        EXPECT_NE(o.stderrText.find((base / c.named).string()), std::string::npos) << o.stderrText;
    }
    // Nothing was written through the link, and the refused folder keeps only what it held.
    EXPECT_TRUE(fs::is_empty(base / "outside"));
    // Only keep.txt, which the test put there itself.
    EXPECT_EQ(Tree(base / "full").size(), 1u);
    // Cut short, the export leaves only whole files under their names, and no temporary ones.
    const fs::path reference = FreshFolder("reference");
    // A complete export without a limit, to compare the surviving files with.
    testing::internal::CaptureStdout();
    ASSERT_EQ(ExportIssue(reference.string(), false), 0);
    testing::internal::GetCapturedStdout();
    const std::map<std::string, std::string> whole = Tree(reference);
    const std::map<std::string, std::string> cut = Tree(base / "limited");
    // Some files must have been finished before the limit struck, or the loop below would have
    // nothing to check.
    EXPECT_FALSE(cut.empty());
    for (const auto& [name, bytes] : cut) {
        // A temporary file would carry a name that the complete export does not have, and fail
        // here.
        const auto it = whole.find(name);
        ASSERT_NE(it, whole.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " is cut short";
    }
    fs::remove_all(reference);
    // Gives write permission back, so that remove_all can delete whatever the folder holds.
    fs::permissions(base / "ro", fs::perms::owner_all);
    fs::remove_all(base);
}

TEST(ExportTargets, ForceWritesIntoAFolderThatIsNotEmptyAndReplacesLinksRatherThanFollowingThem) {
    const fs::path base = FreshFolder("force");
    fs::create_directories(base / "issue");
    std::ofstream(base / "outside.txt") << "untouched";
    std::ofstream(base / "issue/notes.txt") << "mine";
    // The link sits where the export writes its index. Following it would overwrite outside.txt;
    // replacing it leaves that file alone.
    fs::create_symlink(base / "outside.txt", base / "issue/index.html");
    const Outcome o = RunExportInChild((base / "issue").string(), true, nullptr);
    EXPECT_EQ(o.exitCode, 0) << o.stderrText;
    EXPECT_EQ(o.stderrText, "");
    EXPECT_EQ(ReadFile(base / "outside.txt"), "untouched");
    // The name must now be a file of its own, and it must hold the new page.
    EXPECT_FALSE(fs::is_symlink(base / "issue/index.html"));
    EXPECT_NE(ReadFile(base / "issue/index.html").find("<!DOCTYPE html>"), std::string::npos);
    // Force permits writing beside foreign files but does not clear the folder.
    EXPECT_EQ(ReadFile(base / "issue/notes.txt"), "mine");
    fs::remove_all(base);
}

}  // namespace

namespace {
// The command line around the export, through the program itself.
TEST(ExportCommandLine, OptionsAndTargetsGiveTheirExitStatus) {
    const fs::path base = FreshFolder("cli");
    fs::create_directories(base);
    std::ofstream(base / "file") << "x";
    const std::string program = std::string(VQM_BINARY_DIR) + "/varnholtquillmere";
    struct Case {
        std::string arguments;
        int status;
        // Zero means the lines are not counted; a failing case must still have said something.
        std::size_t errorLines;
    };
    // The last case puts --force after the folder, and the folder does not exist beforehand.
    const Case cases[] = {
        {"--export " + (base / "file").string(), 2, 1},
        {"--force", 2, 0},  // usage follows the line
        {"--export", 2, 0},
        {"--export " + (base / "issue").string() + " --force", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string err = (base / "stderr.txt").string();
        // The shell empties the error file at the start of each run, so a message never carries
        // over to the next case.
        const int raw = std::system((program + " " + c.arguments + " >/dev/null 2>" + err).c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status);
        const std::string text = ReadFile(err);
        if (c.errorLines > 0) {
            EXPECT_EQ(Count(text, "\n"), c.errorLines) << text;
        }
        if (c.status != 0) {
            EXPECT_FALSE(text.empty());
        }
    }
    EXPECT_TRUE(fs::exists(base / "issue/index.html"));
    fs::remove_all(base);
}
}  // namespace

// With the playable page built, the export carries it as play.html, byte for byte, and its index
// links it; without it, neither (the listed files above have no play.html).
TEST(ExportWithPage, CarriesThePageAndLinksIt) {
    // Used as the path of a single file here, which works because FreshFolder creates nothing.
    const fs::path page = FreshFolder("page.html");
    std::ofstream(page, std::ios::binary) << "<!DOCTYPE html>\n<title>the page</title>\n";
    const fs::path dir = FreshFolder("with-page");
    testing::internal::CaptureStdout();
    ASSERT_EQ(ExportIssue(dir.string(), false, page.string()), 0);
    const std::string progress = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFile(dir / "play.html"), ReadFile(page));
    EXPECT_NE(ReadFile(dir / "index.html").find("<a href=\"play.html\">"), std::string::npos);
    EXPECT_NE(progress.find("play.html"), std::string::npos) << progress;
    // Called without arguments, the index has no link to a page that is not there.
    EXPECT_EQ(IndexHtml().find("play.html"), std::string::npos);
    fs::remove_all(dir);
    fs::remove(page);
}

TEST(ExportWithPage, APageThatCannotBeReadStopsItBeforeAnythingIsWritten) {
    const fs::path dir = FreshFolder("page-missing");
    const fs::path empty = FreshFolder("empty.html");
    // Opening the stream is enough to create the file; nothing is written, so it stays empty.
    std::ofstream(empty, std::ios::binary).flush();
    for (const fs::path& page : {fs::path("/nonexistent/index.html"), empty}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ExportIssue(dir.string(), false, page.string()), 2) << page;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(page.string()), std::string::npos) << said;
        // The folder itself must not have been created, so the page is checked before the target
        // is touched.
        EXPECT_FALSE(fs::exists(dir)) << page;
    }
    fs::remove(empty);
}
