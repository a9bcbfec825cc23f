// The chapter loader on small hand-made chapters: code decoding, end markers, the reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/chapter_view.h"
#include "content/content_table.h"

namespace {

constexpr int kScratch = 20;  // the chapter these tests replace; the issue is rebuilt afterwards

// Owns the strings a replaced chapter's views point into.
struct Chapter {
    // Parallel lists: index i in all four describes one line of the chapter.
    std::vector<std::string> texts, colours, fonts, kinds;
    // By default a line has 80 codes of 1 for both colour and font, and kind 0, so a test spells
    // out only what it is about.
    void Add(std::string text, std::string colour = std::string(80, '1'), std::string font = std::string(80, '1'),
             std::string kind = "0") {
        texts.push_back(std::move(text));
        colours.push_back(std::move(colour));
        fonts.push_back(std::move(font));
        kinds.push_back(std::move(kind));
    }
    // Installs the lines as the scratch chapter and loads it into chapterView. The cells are built
    // here and not in Add, because a growing vector moves its strings and would leave earlier
    // views pointing at old storage. For the same reason, call Add only before Load, and keep the
    // Chapter alive while the table is read.
    void Load() {
        cells.clear();
        for (std::size_t i = 0; i < texts.size(); ++i) cells.push_back({texts[i], colours[i], fonts[i], kinds[i]});
        ReplaceChapterContent(kScratch, cells.data(), static_cast<int>(cells.size()));
        LoadChapter(kScratch);
    }
    std::vector<ContentCell> cells;
};

class Loader : public ::testing::Test {
protected:
    // Runs after each test, when the Chapter local to the test body is already gone. Rebuilding
    // replaces the cells that viewed its strings and gives the next test the real issue.
    void TearDown() override { BuildContentTable(); }
};

TEST_F(Loader, DecodesColourLetters) {
    struct Case {
        char code;
        int variant;
    };
    // Digits 1 to 9 stand for themselves and capitals go on from A = 10, so M is 10 + 12 = 22 and
    // V is 31. Everything else, such as W, lower case, 0, a space, a NUL or a high byte, falls
    // back to 1.
    const Case cases[] = {{'1', 1},  {'5', 5},  {'9', 9},  {'A', 10}, {'B', 11}, {'M', 22},
                          {'Q', 26}, {'S', 28}, {'U', 30}, {'V', 31}, {'W', 1},  {'a', 1},
                          {'q', 1},  {'v', 1},  {' ', 1},  {'0', 1},  {'\0', 1}, {'\xB0', 1}};
    // Puts all the codes on one line, so case i is decoded into column i + 1. The text is a single
    // character, which also shows that colours are decoded past the end of the text.
    std::string colour;
    for (const Case& c : cases) colour += c.code;
    Chapter ch;
    ch.Add("x", colour);
    ch.Add("<END>");
    ch.Load();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(chapterView.colour[0][i + 1], cases[i].variant) << "code " << int(cases[i].code);
    }
    // Past the end of a short colour string, and column 0, the variant is 1.
    for (int col = static_cast<int>(std::size(cases)) + 1; col < kViewColumns; ++col)
        EXPECT_EQ(chapterView.colour[0][col], 1);
    EXPECT_EQ(chapterView.colour[0][0], 1);
}

TEST_F(Loader, DecodesFaces) {
    struct Case {
        char code;
        int face;
    };
    // Each digit is its own face number, 0 included, and any other character gives face 0. The
    // fallback differs from that of colours, which is 1.
    const Case cases[] = {{'1', 1}, {'2', 2}, {'0', 0}, {'3', 3}, {'9', 9}, {'x', 0}, {' ', 0}, {'.', 0}, {'-', 0}};
    std::string font;
    for (const Case& c : cases) font += c.code;
    Chapter ch;
    ch.Add("abcdefghi", std::string(80, 'Q'), font);
    ch.Add("<END>");
    ch.Load();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(chapterView.font[0][i + 1], cases[i].face) << "code " << cases[i].code;
    }
    EXPECT_EQ(chapterView.font[0][0], 0);                 // column 0 has no face
    EXPECT_EQ(chapterView.font[0][kViewColumns - 1], 0);  // nor a column past the font string
}

TEST_F(Loader, CopiesCharactersIntoColumnsOneToEighty) {
    std::string full;
    // The index stays below 90, so the 81 characters run from '!' to 'q' without repeating or
    // containing a space. A copy that is off by one column therefore cannot match.
    for (int i = 0; i < 81; ++i) full += static_cast<char>('!' + i % 90);
    Chapter ch;
    ch.Add("");
    // A hex escape takes in as many hex digits as follow it; z is not one, so it stays a separate
    // character.
    ch.Add("A\xDB\xB0z");
    ch.Add(full);  // the 81st character is never shown
    ch.Add("<END>");
    ch.Load();
    EXPECT_EQ(chapterView.lineCount, 3);
    for (int col = 0; col < kViewColumns; ++col) EXPECT_EQ(chapterView.chars[0][col], kEmptyCell);
    const std::uint8_t want[] = {kEmptyCell, 'A', 0xDB, 0xB0, 'z', kEmptyCell, kEmptyCell};
    for (int col = 0; col < 7; ++col) EXPECT_EQ(chapterView.chars[1][col], want[col]) << col;
    EXPECT_EQ(chapterView.chars[2][0], kEmptyCell);
    // Column col holds character col - 1. The cast matters where char is signed, since the view is
    // compared as unsigned bytes.
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(chapterView.chars[2][col], static_cast<std::uint8_t>(full[col - 1]));
}

// Kinds reach the view as strings, neither parsed nor checked, so an empty kind and a two-digit
// one survive as they are.
TEST_F(Loader, CopiesKindsUnchanged) {
    Chapter ch;
    ch.Add("", std::string(80, '1'), std::string(80, '1'), "8");
    ch.Add("", std::string(80, '1'), std::string(80, '1'), "");
    ch.Add("", std::string(80, '1'), std::string(80, '1'), "12");
    ch.Add("<END>");
    ch.Load();
    EXPECT_EQ(chapterView.kind[0], "8");
    EXPECT_EQ(chapterView.kind[1], "");
    EXPECT_EQ(chapterView.kind[2], "12");
    EXPECT_EQ(chapterView.kind[4], "");  // past the marker: empty lines
}

TEST_F(Loader, EndMarkers) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        int lineCount;
    };
    const Case cases[] = {
        {"marker at line 0", {"<END>", "text after it"}, 0},
        {"marker with more text", {"", "a", "<END> of the chapter", "b"}, 2},
        {"several markers: the last sets the length", {"", "<END>", "x", "<END>", "y"}, 3},
        {"a near miss is text", {"<END", "<end>", " <END>", "<EN>D"}, kViewLines - 1},
        {"no marker at all", {"", "only text"}, kViewLines - 1},
        {"no lines at all", {}, kViewLines - 1},
    };
    for (const Case& c : cases) {
        Chapter ch;
        for (const auto& t : c.texts) ch.Add(t);
        ch.Load();
        EXPECT_EQ(chapterView.lineCount, c.lineCount) << c.name;
    }
}

TEST_F(Loader, ReplacesEveryRowAndResetsThePosition) {
    Chapter first;
    for (int i = 0; i < 40; ++i)
        first.Add("line " + std::to_string(i), std::string(80, 'M'), std::string(80, '2'), "2");
    first.Add("<END>");
    first.Load();
    chapterView.topLine = 7;
    chapterView.scrollOffset = 6;

    Chapter second;
    second.Add("");
    second.Add("only");
    second.Add("<END>");
    second.Add("after");
    second.Load();
    EXPECT_EQ(chapterView.lineCount, 2);
    EXPECT_EQ(chapterView.topLine, 0);
    EXPECT_EQ(chapterView.scrollOffset, 0);
    // No row keeps anything of the first chapter, the marker row included: the page draws the
    // rule of the row after the last line, and it must not be the old chapter's red rule.
    for (int line : {2, 5, 39}) {
        for (int col = 0; col < kViewColumns; ++col) {
            EXPECT_EQ(chapterView.chars[line][col], kEmptyCell) << line;
            EXPECT_EQ(chapterView.colour[line][col], 1) << line;
            EXPECT_EQ(chapterView.font[line][col], 0) << line;
        }
        EXPECT_EQ(chapterView.kind[line], "") << line;
    }
    EXPECT_EQ(chapterView.chars[3][1], 'a');  // text after the marker is copied like any line
}

TEST(LineKindValue, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        int value;
    };
    // Leading blanks and a minus sign are accepted, parsing stops at the first character that does
    // not fit, and text without a number gives 0. Fractions round to the nearest integer with
    // halves going to the even one: 2.5 gives 2, 3.5 gives 4 and 1.6 gives 2.
    const Case cases[] = {{"0", 0},  {"4", 4},  {"8", 8},   {"12", 12}, {"", 0},    {"x", 0},   {"-", 0},
                          {" 3", 3}, {"7a", 7}, {"-2", -2}, {"2.5", 2}, {"3.5", 4}, {"1.6", 2}, {".", 0}};
    for (const Case& c : cases) EXPECT_EQ(LineKindValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(ContentTable, OutsideTheTableIsEmpty) {
    // This test has no fixture, so it builds the table itself and does not depend on which tests
    // ran before it.
    BuildContentTable();
    const std::pair<int, int> cells[] = {{0, 0}, {-1, 11}, {5001, 11}, {0, 21}, {0, -1}, {5000, 4}, {64, 11}};
    for (auto [line, chapter] : cells) {
        const ContentCell c = ContentAt(line, chapter);
        EXPECT_TRUE(c.text.empty() && c.colourCode.empty() && c.fontCode.empty() && c.lineKind.empty())
            << line << "," << chapter;
    }
}

}  // namespace
