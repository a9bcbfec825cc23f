#include "magazine/find.h"

#include <array>
#include <cstdint>

#include "content/content_table.h"
#include "content/chapter_view.h"
#include "magazine/buttons.h"

namespace {
// Code page 437 folded to lower case: ASCII and the accented capitals the code page has.
constexpr std::array<std::uint8_t, 256> MakeFold() {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<std::uint8_t>(c + 32);
    const std::uint8_t pairs[][2] = {{0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84},
                                     {0x8F, 0x86}, {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4}};
    for (const auto& p : pairs) t[p[0]] = p[1];
    return t;
}
constexpr std::array<std::uint8_t, 256> kFold = MakeFold();

constexpr std::string_view kEndMarker = "<END>";

int MenuPosition(int chapter) {
    const std::vector<int>& order = MenuOrderChapters();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == chapter) return static_cast<int>(i);
    return -1;
}

// Orders places by menu position, then line; the reader's own place counts as before column 1.
bool Before(int posA, int lineA, int colA, int posB, int lineB, int colB) {
    if (posA != posB) return posA < posB;
    if (lineA != lineB) return lineA < lineB;
    return colA < colB;
}
}  // namespace

int ChapterLength(int chapter) {
    int length = kViewLines - 1;
    for (int line = 0; line < kViewLines; ++line)
        if (ContentAt(line, chapter).text.substr(0, kEndMarker.size()) == kEndMarker) length = line;
    return length;
}

void FindAll(std::string_view query, std::vector<FindHit>* hits) {
    hits->clear();
    if (query.empty() || query.size() > static_cast<std::size_t>(kViewColumns - 1)) return;
    std::uint8_t folded[kViewColumns];
    for (std::size_t i = 0; i < query.size(); ++i) folded[i] = kFold[static_cast<unsigned char>(query[i])];
    const std::size_t n = query.size();
    for (int chapter : MenuOrderChapters()) {
        const int length = ChapterLength(chapter);
        for (int line = 0; line < length; ++line) {
            std::string_view text = ContentAt(line, chapter).text;
            if (text.size() > static_cast<std::size_t>(kViewColumns - 1)) text = text.substr(0, kViewColumns - 1);
            if (text.size() < n) continue;
            for (std::size_t at = 0; at + n <= text.size(); ++at) {
                if (kFold[static_cast<unsigned char>(text[at])] != folded[0]) continue;
                std::size_t k = 1;
                while (k < n && kFold[static_cast<unsigned char>(text[at + k])] == folded[k]) ++k;
                if (k == n) {
                    hits->push_back({chapter, line, static_cast<int>(at) + 1, static_cast<int>(n)});
                    at += n - 1;  // hits do not overlap, as a reader counts them
                }
            }
        }
    }
}

int StepHit(const std::vector<FindHit>& hits, int current, int chapter, int line, bool backward) {
    const int count = static_cast<int>(hits.size());
    if (count == 0) return -1;
    if (current >= 0 && current < count) return backward ? (current + count - 1) % count : (current + 1) % count;
    const int pos = MenuPosition(chapter);
    if (!backward) {
        // The first hit at or after the reader's top line, so a hit already in view counts.
        for (int i = 0; i < count; ++i) {
            const FindHit& h = hits[i];
            if (!Before(MenuPosition(h.chapter), h.line, h.column, pos, line, 0)) return i;
        }
        return 0;
    }
    for (int i = count - 1; i >= 0; --i) {
        const FindHit& h = hits[i];
        if (Before(MenuPosition(h.chapter), h.line, h.column, pos, line, 0)) return i;
    }
    return count - 1;
}
