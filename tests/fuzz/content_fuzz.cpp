// Fuzz target: any bytes as a chapter source go the way the issue text goes into the program:
// parsed, compiled into table rows with the end marker after them as vqm_textc writes them,
// loaded into the view, and drawn at the top and the end of the chapter on both skins.
// Oracles: every accepted row has a one-digit kind, no control bytes, 80 valid colour letters
// and face digits and at most 81 characters; the source's line count is the row count and the
// loaded chapter's length; the view holds exactly what the rows say.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "content/chapter_view.h"
#include "content/content_table.h"
#include "magazine/magazine.h"
#include "magazine/skins.h"
#include "content/text_source.h"

namespace {
constexpr int kChapter = 16;
const std::string kMarkerCodes(80, '1');

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Lines of a source as the format defines them: LF-separated, the last line end optional.
std::size_t SourceLines(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (bytes.empty()) return 0;
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + (bytes.back() != '\n');
}

int ColourVariantOf(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

void CheckRow(const textsrc::Row& r) {
    Check(r.kind.size() == 1 && r.kind[0] >= '0' && r.kind[0] <= '9');
    Check(r.text.size() <= static_cast<std::size_t>(textsrc::kMaxTextColumns));
    for (char c : r.text) Check(static_cast<unsigned char>(c) >= 0x20);
    Check(r.colour.size() == static_cast<std::size_t>(textsrc::kCodeColumns));
    Check(r.font.size() == static_cast<std::size_t>(textsrc::kCodeColumns));
    for (char c : r.colour) Check(textsrc::IsColourLetter(c));
    for (char c : r.font) Check(textsrc::IsFaceDigit(c));
}

void CheckView(const std::vector<textsrc::Row>& rows) {
    const ChapterView& v = chapterView;
    Check(v.lineCount == static_cast<int>(rows.size()) && v.topLine == 0 && v.scrollOffset == 0);
    for (std::size_t line = 0; line < rows.size(); ++line) {
        const textsrc::Row& r = rows[line];
        Check(v.kind[line] == r.kind);
        Check(v.chars[line][0] == kEmptyCell);
        for (int col = 1; col < kViewColumns; ++col) {
            const std::size_t k = static_cast<std::size_t>(col - 1);
            Check(v.chars[line][col] == (k < r.text.size() ? static_cast<std::uint8_t>(r.text[k]) : kEmptyCell));
            Check(v.colour[line][col] == ColourVariantOf(r.colour[k]));
            Check(v.font[line][col] == r.font[k] - '0');
        }
    }
}

void DrawBothSkinsAtTwoPlaces() {
    const int end = std::max(0, chapterView.lineCount - 33);
    for (int skin = 1; skin <= 2; ++skin) {
        activeSkin = skin;
        for (int top : {0, end}) {
            chapterView.topLine = top;
            chapterView.scrollOffset = top == 0 ? 0 : 12;
            RedrawPage();
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    BuildStartUpState();
    BuildBackgrounds(0, 0, 799, 599, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<textsrc::Row> rows;
    std::vector<textsrc::Error> errors;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool accepted = textsrc::ParseChapter(bytes, "fuzz.txt", rows, errors);
    Check(rows.size() == SourceLines(bytes));
    Check(accepted == errors.empty());
    if (!accepted || rows.size() >= static_cast<std::size_t>(kContentLines)) return 0;
    for (const textsrc::Row& r : rows) CheckRow(r);

    // The table rows vqm_textc compiles: the chapter's lines, then the end marker.
    std::vector<ContentCell> cells;
    for (const textsrc::Row& r : rows) cells.push_back({r.text, r.colour, r.font, r.kind});
    cells.push_back({"<END>", kMarkerCodes, kMarkerCodes, "0"});
    ReplaceChapterContent(kChapter, cells.data(), static_cast<int>(cells.size()));
    LoadChapter(kChapter);
    CheckView(rows);
    DrawBothSkinsAtTwoPlaces();
    return 0;
}
