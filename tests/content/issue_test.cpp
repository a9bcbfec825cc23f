// The issue as built: every chapter against its source, the loader on the real chapters, and the
// house rules of the text.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/chapter_view.h"
#include "content/content_table.h"
#include "content/credits.h"
#include "content/text_source.h"

namespace {

// Parses a chapter's source text on its own, so a test can hold the built table against the file.
// Parse errors become non-fatal failures: the test carries on with the rows that were read, but it
// can no longer pass.
std::vector<textsrc::Row> ReadSource(int chapter) {
    std::vector<textsrc::Row> rows;
    std::vector<textsrc::Error> errors;
    const std::string path = std::string(VQM_SOURCE_DIR) + "/content/data/text/" + textsrc::ChapterFileName(chapter);
    textsrc::LoadChapterFile(path, chapter, rows, errors);
    for (const auto& e : errors) ADD_FAILURE() << e.Message();
    return rows;
}

class Issue : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. All tests here read that one table, so none
    // of them may replace chapter content.
    static void SetUpTestSuite() { BuildContentTable(); }
};

TEST_F(Issue, TableHoldsEveryChapterAsWritten) {
    const std::string ones(80, '1');
    int total = 0;
    for (int c = 1; c <= textsrc::kChapters; ++c) {
        const std::vector<textsrc::Row> rows = ReadSource(c);
        const int n = static_cast<int>(rows.size());
        for (int line = 0; line < n; ++line) {
            const ContentCell cell = ContentAt(line, c);
            const textsrc::Row& r = rows[static_cast<std::size_t>(line)];
            ASSERT_EQ(cell.text, r.text) << "chapter " << c << " line " << line;
            ASSERT_EQ(cell.colourCode, r.colour) << "chapter " << c << " line " << line;
            ASSERT_EQ(cell.fontCode, r.font) << "chapter " << c << " line " << line;
            ASSERT_EQ(cell.lineKind, r.kind) << "chapter " << c << " line " << line;
        }
        const ContentCell marker = ContentAt(n, c);
        EXPECT_EQ(marker.text, "<END>");
        EXPECT_EQ(marker.colourCode, ones);
        EXPECT_EQ(marker.fontCode, ones);
        EXPECT_EQ(marker.lineKind, "0");
        EXPECT_TRUE(ContentAt(n + 1, c).text.empty() && ContentAt(n + 1, c).lineKind.empty());
        // The extra 1 is the chapter's marker row, so the sum below covers text rows and markers
        // together.
        total += n + 1;
    }
    EXPECT_EQ(total, 2902);
}

TEST_F(Issue, EveryChapterLoadsWithItsLength) {
    for (int c = 1; c <= textsrc::kChapters; ++c) {
        LoadChapter(c);
        // The loaded length is the line index of the end marker, which leaves the marker itself
        // out of the count.
        EXPECT_EQ(chapterView.lineCount, textsrc::kChapterLines[c]) << "chapter " << c;
    }
}

TEST_F(Issue, EditorialAfterLoading) {
    // Loads another chapter first and scrolls it, so that the zero positions expected below can
    // only come from the second load resetting them.
    LoadChapter(12);
    chapterView.topLine = 30;
    chapterView.scrollOffset = 6;
    LoadChapter(11);
    EXPECT_EQ(chapterView.lineCount, 63);
    EXPECT_EQ(chapterView.topLine, 0);
    EXPECT_EQ(chapterView.scrollOffset, 0);
    for (int line = 0; line < chapterView.lineCount; ++line) {
        // Text starts at column 1. Column 0 stays an empty cell with colour 1 and face 0 on each
        // line.
        EXPECT_EQ(chapterView.chars[line][0], kEmptyCell);
        EXPECT_EQ(chapterView.colour[line][0], 1);
        EXPECT_EQ(chapterView.font[line][0], 0);
    }
    // Line 0 is blank; the rows past the end are empty.
    for (int col = 0; col < kViewColumns; ++col) EXPECT_EQ(chapterView.chars[0][col], kEmptyCell);
    EXPECT_EQ(chapterView.kind[0], "0");
    EXPECT_EQ(chapterView.kind[64], "");
}

// The music chapter names every tune and module exactly as the players and the ticker do.
TEST_F(Issue, MusicChapterUsesTheCredits) {
    // Joins the lines with newlines for a plain search. The match is exact in case and spacing,
    // and a title broken across two lines would not be found.
    std::string text;
    for (int line = 0; line < textsrc::kChapterLines[15]; ++line) {
        text += std::string(ContentAt(line, 15).text) + "\n";
    }
    auto has = [&](const std::string& s) { return text.find(s) != std::string::npos; };
    for (const TuneCredit& t : kSidTuneCredits) EXPECT_TRUE(has(t.title)) << t.title;
    EXPECT_TRUE(has(kSidComposer));
    for (const TuneCredit& m : kModuleCredits) {
        EXPECT_TRUE(has(m.title)) << m.title;
        EXPECT_TRUE(has(m.composer)) << m.composer;
    }
}

// House rules every chapter keeps; a failure names the file and line to fix.
TEST_F(Issue, Lint) {
    std::set<char> colours;
    for (int c = 1; c <= textsrc::kChapters; ++c) {
        const std::vector<textsrc::Row> rows = ReadSource(c);
        const std::string file = textsrc::ChapterFileName(c);
        int blankRun = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const textsrc::Row& r = rows[i];
            const std::string where = file + ":" + std::to_string(i + 1) + ": ";
            const bool rule = r.kind == "1" || r.kind == "2" || r.kind == "5" || r.kind == "6" || r.kind == "8";
            if (i == 0) {
                EXPECT_TRUE(r.text.empty() && r.kind == "0") << where << "line 0 of a chapter is blank";
            }
            EXPECT_LE(r.text.size(), 80u) << where << "runs past column 80";
            if (rule) {
                EXPECT_TRUE(r.text.empty()) << where << "a rule line carries no text";
            }
            if (r.kind == "4") {
                EXPECT_FALSE(r.text.empty()) << where << "a heading line needs its heading";
            }
            EXPECT_TRUE(r.kind != "3" && r.kind != "7" && r.kind != "9")
                << where << "kind " << r.kind << " is not used";
            // The empty test must come first, because back() on an empty string is undefined.
            EXPECT_TRUE(r.text.empty() || r.text.back() != ' ') << where << "trailing blanks";
            // A run of blank lines is padding, not layout.
            const bool blank = r.kind == "0" && r.text.find_first_not_of(' ') == std::string::npos;
            // Only kind 0 lines count as blank, so a rule line ends a run: blank, blank, rule,
            // blank counts 1, 2, 0, 1. A third blank in a row reaches 3 and fails, as does each
            // further one.
            blankRun = blank ? blankRun + 1 : 0;
            EXPECT_LT(blankRun, 3) << where << "more than two blank lines in a row";
            // The width check above does not stop the test, so an overlong line still gets here
            // and the bound of 80 is needed. Spaces are skipped, so a colour counts only where a
            // character is drawn in it.
            for (std::size_t k = 0; k < r.text.size() && k < 80; ++k) {
                if (r.text[k] != ' ') colours.insert(r.colour[k]);
            }
        }
    }
    // The issue shows every colour of the palette but black somewhere.
    for (char code : std::string("123456789ABCDEFGHIJKLMNOPQRSTU")) {
        EXPECT_TRUE(colours.count(code)) << "colour " << code << " is used nowhere in the issue";
    }
}

}  // namespace
