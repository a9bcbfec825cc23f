#include "magazine/find.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "content/chapter_view.h"
#include "content/content_table.h"
#include "magazine/clock.h"
#include "display/frame.h"
#include "display/input.h"
#include "magazine/buttons.h"
#include "magazine/colour_tables.h"
#include "magazine/page.h"
#include "magazine/scrolling.h"
#include "magazine/skins.h"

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

void FindAll(std::string_view query, std::vector<FindHit>* hits) {
    hits->clear();
    if (query.empty() || query.size() > static_cast<std::size_t>(kViewColumns - 1)) return;
    std::uint8_t folded[kViewColumns];
    for (std::size_t i = 0; i < query.size(); ++i) folded[i] = kFold[static_cast<unsigned char>(query[i])];
    const std::size_t n = query.size();
    for (int chapter : MenuOrderChapters()) {
        const int length = ChapterLineCount(chapter);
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

namespace {
struct FindLine {
    bool open = false;
    std::string query;     // code page bytes as typed
    std::string searched;  // the query the hits belong to
    std::vector<FindHit> hits;
    int current = -1;       // index into hits of the one gone to
    bool notFound = false;  // the last search found nothing
    double openedAt = 0;    // animationClock when opened, for the cursor's blink
};
FindLine find;

constexpr std::size_t kMaxQuery = 40;

// Colour variants of the house style: amber for the prompt, body text, yellow and red for the
// verdict. The hit highlight is the amber's full colour.
constexpr int kPromptVariant = 10 + ('M' - 'A');
constexpr int kQueryVariant = 10 + ('Q' - 'A');
constexpr int kCountVariant = 10 + ('D' - 'A');
constexpr int kMissVariant = 5;
constexpr int kBlackVariant = 31;

// The page's first two rows sit under the frame's top edge and its last ones under the bottom.
constexpr int kFirstClearRow = 2;
constexpr int kLastClearRow = 29;

// Puts the hit's line in view: unchanged when it is clear on the page already, else on the
// third row, so that a line or so of what leads to it shows above.
void GoToHit(const FindHit& h) {
    const int top = std::max(h.line - kFirstClearRow - 1, 0);
    if (h.chapter != chapterOnScreen) {
        panelRequest.chapter = h.chapter;
        panelRequest.line = top;
        MarkChapterOpening(h.chapter);
        return;
    }
    const int row = h.line - chapterView.topLine;
    if (row >= kFirstClearRow && row <= kLastClearRow) return;
    chapterView.topLine = std::clamp(top, 0, std::max(MaxTopLine(), 0));
}

void Step(bool backward) {
    if (find.query.empty()) return;
    if (find.query != find.searched) {
        FindAll(find.query, &find.hits);
        find.searched = find.query;
        find.current = -1;
    }
    find.notFound = find.hits.empty();
    if (find.notFound) return;  // nothing moves
    // After scrolling away from the last hit, the next one is found from the reader's place.
    if (find.current >= 0) {
        const FindHit& h = find.hits[find.current];
        const int top = chapterView.topLine;
        if (h.chapter != chapterOnScreen || h.line < top || h.line >= top + kPageRows) find.current = -1;
    }
    find.current = StepHit(find.hits, find.current, chapterOnScreen, chapterView.topLine, backward);
    GoToHit(find.hits[find.current]);
}
}  // namespace

bool FindLineOpen() { return find.open; }
const std::string& FindQuery() { return find.query; }
const std::vector<FindHit>& FindHits() { return find.hits; }
int FindCurrentHit() { return find.current; }

void ResetFind() { find = FindLine{}; }

void HandleFindKeys() {
    for (const InputEvent& e : InputEvents()) {
        if (e.type == InputEvent::Type::Text) {
            if (!find.open) {
                if (e.character == '/') {
                    find.open = true;
                    find.openedAt = animationClock;
                }
                continue;
            }
            if (find.query.size() < kMaxQuery) find.query.push_back(static_cast<char>(e.character));
            continue;
        }
        if (e.type != InputEvent::Type::KeyDown) continue;
        const bool shift = (e.modifiers & kModShift) != 0;
        const bool ctrl = (e.modifiers & kModCtrl) != 0;
        if (e.key == kKeyLetterA + ('F' - 'A') && ctrl && !e.repeat) {
            find.open = true;
            find.openedAt = animationClock;
        } else if (e.key == kKeyF1 + 2 && !ctrl) {
            if (find.query.empty()) find.query = find.searched;
            Step(shift);
        } else if (!find.open) {
            continue;
        } else if (e.key == kKeyEscape && !e.repeat) {
            find.open = false;
        } else if (e.key == kKeyBackspace && !find.query.empty()) {
            find.query.pop_back();
        } else if (e.key == kKeyReturn && (e.modifiers & kModAlt) == 0) {
            Step(shift);
        }
    }
}

void DrawFindLine() {
    const Canvas canvas = FrameCanvas();
    const int y = SkinOf(activeSkin).tickerY;
    int x = kPanelLeft + 4;
    const auto text = [&](std::string_view s, int variant) {
        DrawText(canvas, s, x, y, kPanelLeft, kPanelRight, kPanelTop, kPanelBottom, 1, variant);
        x += 9 * static_cast<int>(s.size());
    };
    text("Find: ", kPromptVariant);
    text(find.query, kQueryVariant);
    // The cursor blinks twice a second on the clock the rainbow flows with (250 ticks a second).
    if (static_cast<long>((animationClock - find.openedAt) / 125) % 2 == 0) text("_", kPromptVariant);
    std::string verdict;
    int variant = kCountVariant;
    if (find.query == find.searched && !find.query.empty()) {
        if (find.notFound) {
            verdict = "not found";
            variant = kMissVariant;
        } else if (find.current >= 0) {
            verdict = "hit " + std::to_string(find.current + 1) + " of " + std::to_string(find.hits.size());
        }
    }
    if (!verdict.empty()) {
        x = kPanelRight - 4 - 9 * static_cast<int>(verdict.size());
        text(verdict, variant);
    }
}

void DrawFindHits() {
    if (find.hits.empty() || find.query != find.searched) return;
    const Canvas canvas = FrameCanvas();
    const int top = chapterView.topLine;
    const int clipBottom = TextAreaBottom();
    // The amber of the headings at full ink: the brightest colour its variant gives any glyph pixel.
    std::uint32_t amber = 0;
    int brightest = -1;
    for (int p = 0; p < 256; ++p) {
        const std::uint32_t c = colourVariantTable[p * kColourVariants + kPromptVariant - 1];
        const int level = static_cast<int>((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF));
        if (level > brightest) {
            brightest = level;
            amber = c;
        }
    }
    const int red = static_cast<int>(amber >> 16 & 0xFF), green = static_cast<int>(amber >> 8 & 0xFF),
              blue = static_cast<int>(amber & 0xFF);
    for (std::size_t i = 0; i < find.hits.size(); ++i) {
        const FindHit& h = find.hits[i];
        if (h.chapter != chapterOnScreen || h.line < top || h.line >= top + kPageRows) continue;
        // Page cell (line, column) as the page draws it: 9 × 12 cells from (23, 175 + offset).
        const int x = 23 + kGlyphWidth * h.column;
        int y0 = chapterView.scrollOffset + 175 + 12 * (h.line - top);
        int y1 = y0 + kGlyphHeight - 1;
        y0 = std::max(y0, kOpaqueClipTop);
        y1 = std::min(y1, clipBottom);
        if (y0 > y1) continue;
        // The hit gone to is black on amber, like a marker pen; the others are amber on a tint.
        const bool current = static_cast<int>(i) == find.current;
        if (current) {
            // A blend goes only half way; the marker is solid.
            const int x1 = std::min(x + kGlyphWidth * h.length - 1, kFrameWidth - 1);
            for (int y = y0; y <= y1; ++y)
                std::fill(canvas.pixels + y * canvas.width + x, canvas.pixels + y * canvas.width + x1 + 1, amber);
        } else {
            BlendBox(canvas, x, y0, kGlyphWidth * h.length - 1, y1 - y0, 45, red, green, blue);
        }
        const int glyphY = chapterView.scrollOffset + 175 + 12 * (h.line - top);
        for (int k = 0; k < h.length && h.column + k < kViewColumns; ++k) {
            const int col = h.column + k;
            const int face = chapterView.font[h.line][col] == 2 ? 2 : 1;
            DrawGlyph(canvas, chapterView.chars[h.line][col], x + kGlyphWidth * k, glyphY, 0, kFrameWidth - 1, y0, y1,
                      face, current ? kBlackVariant : kPromptVariant);
        }
    }
}
