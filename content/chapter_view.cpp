#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "content/chapter_view.h"
#include "content/content_table.h"

ChapterView chapterView;
// One byte per cell keeps the view near 1.4 MB; the table itself holds only the filled rows.
static_assert(sizeof(ChapterView) < 2 * 1024 * 1024, "the chapter view has grown past its budget");

namespace {

constexpr std::string_view kEndMarker = "<END>";

// Colour letters "1".."9", "A".."V" give variants 1..31; anything else is 1.
constexpr std::array<std::uint8_t, 256> MakeColourTable() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = 1;
    for (int d = 1; d <= 9; ++d) t['0' + d] = static_cast<std::uint8_t>(d);
    for (int l = 0; l < 22; ++l) t['A' + l] = static_cast<std::uint8_t>(10 + l);
    return t;
}
// Face characters: the digit's value; a non-digit is 0, which draws nothing.
constexpr std::array<std::uint8_t, 256> MakeFontTable() {
    std::array<std::uint8_t, 256> t{};
    for (int d = 0; d <= 9; ++d) t['0' + d] = static_cast<std::uint8_t>(d);
    return t;
}
constexpr std::array<std::uint8_t, 256> kColourOf = MakeColourTable();
constexpr std::array<std::uint8_t, 256> kFontOf = MakeFontTable();

// Rows as an empty line decodes: no characters, variant 1, face 0. Copying a whole fixed-size
// row is much cheaper than a variable-length fill, and most of the 5000 rows are empty.
struct EmptyRows {
    std::uint8_t chars[kViewColumns];
    std::uint8_t colour[kViewColumns];
    std::uint8_t font[kViewColumns];
};
constexpr EmptyRows MakeEmptyRows() {
    EmptyRows e{};
    for (auto& c : e.colour) c = 1;
    return e;
}
constexpr EmptyRows kEmpty = MakeEmptyRows();

void DecodeCodes(std::string_view codes, const std::array<std::uint8_t, 256>& table, const std::uint8_t* empty,
                 std::uint8_t* row) {
    constexpr std::size_t kCodes = kViewColumns - 1;  // column 0 has no code position
    if (codes.size() < kCodes) std::memcpy(row, empty, kViewColumns);
    const std::size_t n = codes.size() < kCodes ? codes.size() : kCodes;
    for (std::size_t k = 0; k < n; ++k) row[k + 1] = table[static_cast<unsigned char>(codes[k])];
    row[0] = empty[0];
}

}  // namespace

int LineKindValue(const std::string& kind) {
    // The leading number of the text, as a BASIC-style value: blanks, a sign, digits, a fraction.
    std::size_t i = 0;
    while (i < kind.size() && kind[i] == ' ') ++i;
    bool negative = false;
    if (i < kind.size() && (kind[i] == '-' || kind[i] == '+')) negative = kind[i++] == '-';
    double value = 0;
    bool any = false;
    while (i < kind.size() && kind[i] >= '0' && kind[i] <= '9') {
        if (value < 1e10) value = value * 10 + (kind[i] - '0');
        ++i;
        any = true;
    }
    if (i < kind.size() && kind[i] == '.') {
        double scale = 0.1;
        for (++i; i < kind.size() && kind[i] >= '0' && kind[i] <= '9'; ++i, scale /= 10) {
            value += (kind[i] - '0') * scale;
            any = true;
        }
    }
    if (!any) return 0;
    if (value > 2147483647.0) value = 2147483647.0;
    const double r = std::nearbyint(value);  // an exact half goes to the even neighbour
    return static_cast<int>(negative ? -r : r);
}

int ChapterLineCount(int c) {
    int count = kViewLines - 1;
    const int rows = std::min(ContentRows(c), kViewLines);
    for (int line = 0; line < rows; ++line)
        if (ContentAt(line, c).text.substr(0, kEndMarker.size()) == kEndMarker) count = line;
    return count;
}

void LoadChapter(int c) {
    ChapterView& v = chapterView;
    v.lineCount = kViewLines - 1;
    for (int line = 0; line < kViewLines; ++line) {
        ContentCell cell = ContentAt(line, c);
        if (cell.text.substr(0, kEndMarker.size()) == kEndMarker) {
            // The last marker sets the length. Its row is never shown as text, but the page
            // still draws the rule of the row below the last line, so the row is emptied rather
            // than left holding a line (and its rule) of the chapter opened before.
            v.lineCount = line;
            cell = ContentCell{};
        }
        std::uint8_t* chars = v.chars[line];
        std::memcpy(chars, kEmpty.chars, kViewColumns);
        const std::size_t n = cell.text.size() < kViewColumns - 1 ? cell.text.size() : kViewColumns - 1;
        if (n > 0) std::memcpy(chars + 1, cell.text.data(), n);
        DecodeCodes(cell.colourCode, kColourOf, kEmpty.colour, v.colour[line]);
        DecodeCodes(cell.fontCode, kFontOf, kEmpty.font, v.font[line]);
        if (v.kind[line] != cell.lineKind) v.kind[line].assign(cell.lineKind);
    }
    v.scrollOffset = 0;
    v.topLine = 0;
}
