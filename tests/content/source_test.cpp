// The chapter source format: what a line becomes, and what the build rejects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/text_source.h"

namespace {

// Runs the chapter source parser on single lines and on whole files. ParseLine fills a Row whose
// colour and font strings run parallel to the text, one code per column, while ParseChapter
// collects rows together with errors that carry the file name and line number. The good lines go
// through the Parse helper, which records a failed expectation with the parser's reason but still
// returns the row, so the field comparisons run as well. The bad lines are joined into one file,
// so that line numbers are checked along with the reasons.
textsrc::Row Parse(const std::string& line) {
    textsrc::Row row;
    std::string reason;
    EXPECT_TRUE(textsrc::ParseLine(line, row, reason)) << line << ": " << reason;
    return row;
}

TEST(ChapterSource, LinesBecomeRows) {
    struct Case {
        const char* source;
        std::string text, colour, font, kind;
    };
    // The colour and font strings are 80 long whatever the length of the text, and both hold '1'
    // until a code changes them.
    const std::string q80(80, 'Q'), one80(80, '1'), two80(80, '2');
    // A code applies from its own column to the end of the row: in "ab{M1}cd" two columns stay '1'
    // and the other 78 become 'M'. {^} centres with leading spaces, rounding down: ABC gives (80 -
    // 3) / 2 = 38. Its order against a colour code matters, since a code before {^} also covers
    // the padding and one after it does not.
    const Case cases[] = {
        {"0", "", one80, one80, "0"},
        {"8", "", one80, one80, "8"},
        {"0 {Q1} Body text", " Body text", q80, one80, "0"},
        {"4 {S2}        HEADING", "        HEADING", std::string(80, 'S'), two80, "4"},
        {"0 ab{M1}cd", "abcd", "11" + std::string(78, 'M'), one80, "0"},
        {"0 a{{b}", "a{b}", one80, one80, "0"},
        {"0 {Q1}x{D2}", "x", "Q" + std::string(79, 'D'), "1" + std::string(79, '2'), "0"},
        {"0 {S2}{^}ABCD", std::string(38, ' ') + "ABCD", std::string(80, 'S'), two80, "0"},
        {"0 {^}{S2}ABC", std::string(38, ' ') + "ABC", std::string(38, '1') + std::string(42, 'S'),
         std::string(38, '1') + std::string(42, '2'), "0"},
        {"0 \xE2\x94\x8C\xE2\x94\x80\xE2\x96\x88\xE2\x96\x91\xC3\xA9\xC2\xB7", "\xDA\xC4\xDB\xB0\x82\xFA", one80, one80,
         "0"},
        {"0 ", "", one80, one80, "0"},
    };
    for (const Case& c : cases) {
        const textsrc::Row r = Parse(c.source);
        EXPECT_EQ(r.text, c.text) << c.source;
        EXPECT_EQ(r.colour, c.colour) << c.source;
        EXPECT_EQ(r.font, c.font) << c.source;
        EXPECT_EQ(r.kind, c.kind) << c.source;
    }
}

TEST(ChapterSource, EightyOneColumnsFitEightyTwoDoNot) {
    textsrc::Row row;
    std::string reason;
    EXPECT_TRUE(textsrc::ParseLine("0 {Q1}" + std::string(81, 'x'), row, reason)) << reason;
    EXPECT_EQ(row.text.size(), 81u);
    EXPECT_EQ(row.colour.size(), 80u);
    // One column more is refused, and the reason gives the length that was found.
    EXPECT_FALSE(textsrc::ParseLine("0 " + std::string(82, 'x'), row, reason));
    EXPECT_NE(reason.find("82 characters"), std::string::npos) << reason;
    // Box characters count as one column each, however many UTF-8 bytes they take.
    std::string boxes;
    // These 81 characters take 243 bytes, so a limit counted in bytes would refuse them.
    for (int i = 0; i < 81; ++i) boxes += "\xE2\x94\x80";
    EXPECT_TRUE(textsrc::ParseLine("0 " + boxes, row, reason)) << reason;
}

TEST(ChapterSource, RejectsBadLinesWithFileAndLine) {
    struct Case {
        std::string line;
        const char* reason;
    };
    const Case cases[] = {
        {"0 {q1}lower case colour", "unknown colour code \"q\""},
        {"0 {W1}past V", "unknown colour code \"W\""},
        {"0 {Q3}third face", "unknown face code \"3\""},
        {"0 {Q}short code", "unknown code {Q}"},
        {"0 {Q12}long code", "unknown code {Q12}"},
        {"0 open {Q1", "unterminated"},
        {"0 em dash \xE2\x80\x94 here", "U+2014 has no code page 437 form"},
        {"0 curly \xE2\x80\x9Cquotes\xE2\x80\x9D", "U+201C has no code page 437 form"},
        {"0 smiley \xE2\x98\xBA", "U+263A has no code page 437 form"},
        {"0 tab\there", "control character U+0009"},
        {"0 bad \xC3 byte", "invalid UTF-8"},
        {"0 overlong \xC0\xAF", "invalid UTF-8"},
        {std::string("0 nul") + '\0' + "byte", "NUL byte"},
        {"0 " + std::string(82, '-'), "more than 81"},
        {"0 {^}{^}twice", "more than one {^}"},
        {"", "kind digit"},
        {"x text", "kind digit"},
        {"12 two digits", "one digit"},
        {"0 <END>", "end the chapter early"},
    };
    std::string file;
    // Case i becomes line i + 1 of the file, so the order of the table matters and the parser has
    // to carry on after each bad line.
    for (const Case& c : cases) file += c.line + "\n";
    std::vector<textsrc::Row> rows;
    std::vector<textsrc::Error> errors;
    EXPECT_FALSE(textsrc::ParseChapter(file, "chapter99.txt", rows, errors));
    // A rejected line still adds a row, which keeps row positions in step with line numbers.
    EXPECT_EQ(rows.size(), std::size(cases));
    // This has to stop the test on a mismatch, because the loop below uses the error index to read
    // cases.
    ASSERT_EQ(errors.size(), std::size(cases));
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const std::string prefix = "chapter99.txt:" + std::to_string(i + 1) + ": ";
        EXPECT_EQ(errors[i].Message().rfind(prefix, 0), 0u) << errors[i].Message();
        EXPECT_NE(errors[i].reason.find(cases[i].reason), std::string::npos)
            << "line " << i + 1 << ": " << errors[i].reason;
    }
}

TEST(ChapterSource, FileLinesAndLength) {
    std::vector<textsrc::Row> rows;
    std::vector<textsrc::Error> errors;
    // CRLF line ends, a byte-order mark and a missing final line end are all accepted.
    EXPECT_TRUE(
        textsrc::ParseChapter("\xEF\xBB\xBF"
                              "0\r\n0 {Q1} a\r\n2",
                              "c.txt", rows, errors));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].text, " a");
    EXPECT_EQ(rows[2].kind, "2");
    EXPECT_TRUE(textsrc::CheckChapterLength(19, "chapter19.txt", 3, errors));
    EXPECT_TRUE(errors.empty());

    // The failure is appended to the same vector, which is why it had to be empty before. The line
    // number in the message is the row count passed in, 62.
    EXPECT_FALSE(textsrc::CheckChapterLength(11, "chapter11.txt", 62, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Message(), "chapter11.txt:62: chapter 11 has 62 lines, the issue's table gives it 63");
}

}  // namespace
