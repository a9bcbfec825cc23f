// Makes the text font strip (2048 x 28 palette indices 0..11) and its 768-byte palette.
//
// Letter shapes come from DejaVu Sans Mono (Bold for face 1, Book for face 2), rendered by
// FreeType with full-strength hinting so stems land on whole pixels; the coverage is then
// tuned for the grid and quantised to the palette's grey entries. Lines, blocks and shades
// are drawn as exact geometry so that they join across cells.
//
// Usage: make_textfont OUTDIR [FONTDIR]   (writes OUTDIR/textfont.img and OUTDIR/textfont.pal)
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/code_page.h"

namespace {
constexpr int kStripW = 2048;
constexpr int kStripH = 28;
constexpr int kCellW = 9;
constexpr int kCellH = 12;
constexpr int kFaceTop[2] = {0, 14};
constexpr int kBaselineRow = 9;  // last row above the baseline

// Palette entries 0..11 as the colour tables expect them; the rest stay black.
constexpr std::uint32_t kPalette[12] = {0x000000, 0x848284, 0xFC02FC, 0xC4C2C4, 0x444244, 0xBCBEBC,
                                        0xFCFEFC, 0x646244, 0x1C1E1C, 0x848684, 0xD4D2D4, 0x545254};

// The neutral greys by brightness. Entry 2 (magenta) and 7 (olive) would tint the edges,
// entry 9 duplicates 1.
struct Level {
    int value;
    std::uint8_t index;
};
constexpr Level kLevels[] = {{0, 0}, {28, 8}, {68, 4}, {84, 11}, {132, 1}, {188, 5}, {196, 3}, {212, 10}, {252, 6}};
constexpr std::uint8_t kFull = 6;

using Cell = std::array<std::array<std::uint8_t, kCellW>, kCellH>;

std::uint8_t Quantise(double v) {
    const int target = static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 252.0));
    const Level* best = &kLevels[0];
    for (const Level& l : kLevels) {
        if (std::abs(l.value - target) < std::abs(best->value - target)) best = &l;
    }
    return best->index;
}

// ---- line, block and shade characters ------------------------------------------------------

// Arm weights of a box-drawing character: 0 none, 1 single, 2 double.
struct Arms {
    int up, down, left, right;
};

bool BoxArms(int code, Arms* a) {
    struct Entry {
        int code;
        Arms arms;
    };
    static const Entry kBox[] = {
        {0xB3, {1, 1, 0, 0}}, {0xB4, {1, 1, 1, 0}}, {0xB5, {1, 1, 2, 0}}, {0xB6, {2, 2, 1, 0}}, {0xB7, {0, 2, 1, 0}},
        {0xB8, {0, 1, 2, 0}}, {0xB9, {2, 2, 2, 0}}, {0xBA, {2, 2, 0, 0}}, {0xBB, {0, 2, 2, 0}}, {0xBC, {2, 0, 2, 0}},
        {0xBD, {2, 0, 1, 0}}, {0xBE, {1, 0, 2, 0}}, {0xBF, {0, 1, 1, 0}}, {0xC0, {1, 0, 0, 1}}, {0xC1, {1, 0, 1, 1}},
        {0xC2, {0, 1, 1, 1}}, {0xC3, {1, 1, 0, 1}}, {0xC4, {0, 0, 1, 1}}, {0xC5, {1, 1, 1, 1}}, {0xC6, {1, 1, 0, 2}},
        {0xC7, {2, 2, 0, 1}}, {0xC8, {2, 0, 0, 2}}, {0xC9, {0, 2, 0, 2}}, {0xCA, {2, 0, 2, 2}}, {0xCB, {0, 2, 2, 2}},
        {0xCC, {2, 2, 0, 2}}, {0xCD, {0, 0, 2, 2}}, {0xCE, {2, 2, 2, 2}}, {0xCF, {1, 0, 2, 2}}, {0xD0, {2, 0, 1, 1}},
        {0xD1, {0, 1, 2, 2}}, {0xD2, {0, 2, 1, 1}}, {0xD3, {2, 0, 0, 1}}, {0xD4, {1, 0, 0, 2}}, {0xD5, {0, 1, 0, 2}},
        {0xD6, {0, 2, 0, 1}}, {0xD7, {2, 2, 1, 1}}, {0xD8, {1, 1, 2, 2}}, {0xD9, {1, 0, 1, 0}}, {0xDA, {0, 1, 0, 1}},
    };
    for (const Entry& e : kBox) {
        if (e.code == code) {
            *a = e.arms;
            return true;
        }
    }
    return false;
}

// Single lines run through column 4 and row 6; double lines through columns 3 and 5 and rows
// 5 and 7. Every arm reaches its cell edge, so neighbours meet pixel for pixel.
constexpr int kMidX = 4, kMidY = 6;

void HLine(Cell& c, int y, int x0, int x1) {
    for (int x = std::max(0, x0); x <= std::min(kCellW - 1, x1); ++x) c[y][x] = kFull;
}
void VLine(Cell& c, int x, int y0, int y1) {
    for (int y = std::max(0, y0); y <= std::min(kCellH - 1, y1); ++y) c[y][x] = kFull;
}

Cell DrawBox(const Arms& a) {
    Cell c{};
    const bool vDouble = a.up == 2 || a.down == 2;
    const bool hDouble = a.left == 2 || a.right == 2;
    // Horizontal arms.
    if (a.left == 1 && a.right == 1) {
        HLine(c, kMidY, 0, kCellW - 1);
    } else {
        if (a.left == 1) HLine(c, kMidY, 0, vDouble ? ((a.up == 2 && a.down == 2) ? 3 : 5) : kMidX);
        if (a.right == 1) HLine(c, kMidY, vDouble ? ((a.up == 2 && a.down == 2) ? 5 : 3) : kMidX, kCellW - 1);
    }
    if (a.left == 2) {
        HLine(c, 5, 0, vDouble ? (a.up == 2 ? 3 : 5) : (a.right == 2 ? kCellW - 1 : kMidX));
        HLine(c, 7, 0, vDouble ? (a.down == 2 ? 3 : 5) : (a.right == 2 ? kCellW - 1 : kMidX));
    }
    if (a.right == 2) {
        HLine(c, 5, vDouble ? (a.up == 2 ? 5 : 3) : kMidX, kCellW - 1);
        HLine(c, 7, vDouble ? (a.down == 2 ? 5 : 3) : kMidX, kCellW - 1);
    }
    // Vertical arms.
    const bool hBothDouble = a.left == 2 && a.right == 2;
    if (a.up == 1) VLine(c, kMidX, 0, hDouble ? (hBothDouble ? 5 : 7) : kMidY);
    if (a.down == 1) VLine(c, kMidX, hDouble ? (hBothDouble ? 7 : 5) : kMidY, kCellH - 1);
    if (a.up == 2) {
        if (hDouble) {
            VLine(c, 3, 0, a.left == 2 ? 5 : 7);
            VLine(c, 5, 0, a.right == 2 ? 5 : 7);
        } else {
            const int end = a.down == 2 ? kCellH - 1 : kMidY;
            VLine(c, 3, 0, end);
            VLine(c, 5, 0, end);
        }
    }
    if (a.down == 2) {
        if (hDouble) {
            VLine(c, 3, a.left == 2 ? 7 : 5, kCellH - 1);
            VLine(c, 5, a.right == 2 ? 7 : 5, kCellH - 1);
        } else {
            const int start = a.up == 2 ? 0 : kMidY;
            VLine(c, 3, start, kCellH - 1);
            VLine(c, 5, start, kCellH - 1);
        }
    }
    return c;
}

// Shades repeat every 3 columns and 3 rows, which divide the 9 x 12 cell, so a run of them
// shows no seam in either direction.
Cell DrawShade(int code) {
    // Each row of the 3 x 3 tile lists palette indices.
    static const std::uint8_t kLight[3][3] = {{1, 8, 8}, {8, 8, 1}, {8, 1, 8}};
    static const std::uint8_t kMedium[3][3] = {{5, 1, 4}, {1, 4, 5}, {4, 5, 1}};
    static const std::uint8_t kDark[3][3] = {{6, 5, 1}, {5, 1, 6}, {1, 6, 5}};
    const auto& tile = code == 0xB0 ? kLight : code == 0xB1 ? kMedium : kDark;
    Cell c{};
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) c[y][x] = tile[y % 3][x % 3];
    return c;
}

bool DrawGeometric(int code, Cell* out) {
    Cell c{};
    Arms arms{};
    if (code >= 0xB0 && code <= 0xB2) {
        c = DrawShade(code);
    } else if (BoxArms(code, &arms)) {
        c = DrawBox(arms);
    } else if (code == 0xDB) {  // full block
        for (auto& row : c) row.fill(kFull);
    } else if (code == 0xDC) {  // lower half
        for (int y = 6; y < kCellH; ++y) c[y].fill(kFull);
    } else if (code == 0xDF) {  // upper half
        for (int y = 0; y < 6; ++y) c[y].fill(kFull);
    } else if (code == 0xDD) {  // left half
        for (int y = 0; y < kCellH; ++y) HLine(c, y, 0, 4);
    } else if (code == 0xDE) {  // right half
        for (int y = 0; y < kCellH; ++y) HLine(c, y, 5, kCellW - 1);
    } else if (code == '_') {  // underscores join into one line
        HLine(c, kCellH - 1, 0, kCellW - 1);
    } else if (code == 0xFE) {  // small square, on the centre lines
        for (int y = 4; y <= 8; ++y) HLine(c, y, 2, 6);
    } else {
        return false;
    }
    *out = c;
    return true;
}

// ---- letters ------------------------------------------------------------------------------

struct FaceStyle {
    const char* file;
    int ppemX, ppemY;
    double low, high;  // coverage below low is dropped, above high is solid
};

// A working canvas larger than the cell, so outlines that spill can be fitted back in.
constexpr int kPad = 4;
constexpr int kCanvasW = kCellW + 2 * kPad;
constexpr int kCanvasH = kCellH + 2 * kPad;
using Canvas = std::array<std::array<double, kCanvasW>, kCanvasH>;

bool RowInk(const Canvas& c, int y) {
    for (double v : c[y]) {
        if (v > 0) return true;
    }
    return false;
}

// Brings ink above the cell down into it: first by removing blank rows inside the glyph's top
// (the gap between an accent and its capital), then by merging the top row into the next.
void FitTop(Canvas& c) {
    while (true) {
        int top = 0;
        while (top < kCanvasH && !RowInk(c, top)) ++top;
        if (top >= kPad) return;
        int gap = -1;
        for (int y = top + 1; y < kPad + 3 && y < kCanvasH; ++y) {
            if (!RowInk(c, y)) {
                gap = y;
                break;
            }
        }
        if (gap < 0) {
            for (int x = 0; x < kCanvasW; ++x) c[top + 1][x] = std::max(c[top + 1][x], c[top][x]);
            c[top].fill(0);
        } else {
            for (int y = gap; y > top; --y) c[y] = c[y - 1];
            c[top].fill(0);
        }
    }
}

// Lifts a glyph that reaches below the cell when there is room above it, else merges the
// bottom rows upwards.
void FitBottom(Canvas& c) {
    int bottom = kCanvasH - 1;
    while (bottom >= 0 && !RowInk(c, bottom)) --bottom;
    const int over = bottom - (kPad + kCellH - 1);
    if (over <= 0) return;
    int top = 0;
    while (top < kCanvasH && !RowInk(c, top)) ++top;
    const int room = top - kPad;
    const int lift = std::min(over, std::max(0, room));
    if (lift > 0) {
        for (int y = 0; y < kCanvasH; ++y) c[y] = y + lift < kCanvasH ? c[y + lift] : std::array<double, kCanvasW>{};
    }
    for (int y = kCanvasH - 1; y >= kPad + kCellH; --y) {
        for (int x = 0; x < kCanvasW; ++x) c[kPad + kCellH - 1][x] = std::max(c[kPad + kCellH - 1][x], c[y][x]);
        c[y].fill(0);
    }
}

// Keeps glyphs within the cell's columns, shifting before clipping.
void FitSides(Canvas& c) {
    int left = kCanvasW, right = -1;
    for (int y = 0; y < kCanvasH; ++y)
        for (int x = 0; x < kCanvasW; ++x)
            if (c[y][x] > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (right < 0) return;
    int shift = 0;
    if (left < kPad) shift = kPad - left;
    if (right + shift > kPad + kCellW - 1) shift = std::min(shift, kPad + kCellW - 1 - right);
    if (shift == 0) return;
    Canvas moved{};
    for (int y = 0; y < kCanvasH; ++y)
        for (int x = 0; x < kCanvasW; ++x) {
            const int nx = x + shift;
            if (nx >= 0 && nx < kCanvasW) moved[y][nx] = c[y][x];
        }
    c = moved;
}

// The two halves of the integral sign stack into one: carry the stem to the cell edge.
void ExtendStem(Canvas& c, bool up) {
    const int from = up ? kPad : kPad + kCellH - 1;
    const int step = up ? 1 : -1;
    int y = from;
    while (y >= kPad && y < kPad + kCellH && !RowInk(c, y)) y += step;
    if (y < kPad || y >= kPad + kCellH) return;
    for (int x = 0; x < kCanvasW; ++x) {
        if (c[y][x] <= 0) continue;
        for (int k = from; k != y; k += step) c[k][x] = c[y][x];
    }
}

int LevelValue(std::uint8_t index) {
    for (const Level& l : kLevels) {
        if (l.index == index) return l.value;
    }
    return 0;
}

// Faint pixels squeezed between two strong ones only muddy a narrow counter (the inside of an
// m or an e): clear runs of up to two of them so the gap reads as a gap.
void ClearCounters(Cell& c) {
    const Cell in = c;
    auto value = [&](int y, int x) {
        return (y >= 0 && y < kCellH && x >= 0 && x < kCellW) ? LevelValue(in[y][x]) : 0;
    };
    auto faint = [&](int y, int x) { return value(y, x) > 0 && value(y, x) <= 84; };
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) {
            if (!faint(y, x)) continue;
            for (int dir = 0; dir < 2; ++dir) {
                const int dx = dir == 0 ? 1 : 0, dy = dir == 0 ? 0 : 1;
                for (int len = 1; len <= 2; ++len) {
                    bool run = true;
                    for (int k = 0; k < len; ++k) run = run && faint(y + dy * k, x + dx * k);
                    if (run && value(y - dy, x - dx) >= 188 && value(y + dy * len, x + dx * len) >= 188) {
                        for (int k = 0; k < len; ++k) c[y + dy * k][x + dx * k] = 0;
                    }
                }
            }
        }
}

class Renderer {
public:
    Renderer(FT_Library lib, const std::string& path, const FaceStyle& style) : style_(style) {
        ok_ = FT_New_Face(lib, path.c_str(), 0, &face_) == 0 &&
              FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(style.ppemX), static_cast<FT_UInt>(style.ppemY)) == 0;
    }
    ~Renderer() {
        if (face_ != nullptr) FT_Done_Face(face_);
    }
    bool ok() const { return ok_; }

    bool Render(std::uint32_t codepoint, Cell* out) {
        const FT_UInt gi = FT_Get_Char_Index(face_, codepoint);
        if (gi == 0) return false;
        // Mono hinting snaps stems and heights to the grid; the grey render of that hinted
        // outline keeps the soft steps on curves and diagonals.
        if (FT_Load_Glyph(face_, gi, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return false;
        if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
        const FT_GlyphSlot g = face_->glyph;
        const FT_Bitmap& b = g->bitmap;
        const int advance = static_cast<int>(g->advance.x >> 6);
        const int ox = kPad + g->bitmap_left + (kCellW - advance) / 2;
        const int oy = kPad + kBaselineRow + 1 - g->bitmap_top;
        Canvas c{};
        for (unsigned y = 0; y < b.rows; ++y)
            for (unsigned x = 0; x < b.width; ++x) {
                const int cx = ox + static_cast<int>(x), cy = oy + static_cast<int>(y);
                if (cx < 0 || cx >= kCanvasW || cy < 0 || cy >= kCanvasH) continue;
                const double cov = b.buffer[y * static_cast<unsigned>(b.pitch) + x] / 255.0;
                c[cy][cx] = std::clamp((cov - style_.low) / (style_.high - style_.low), 0.0, 1.0);
            }
        FitTop(c);
        FitBottom(c);
        FitSides(c);
        if (codepoint == 0x2320) ExtendStem(c, false);
        if (codepoint == 0x2321) ExtendStem(c, true);
        for (int y = 0; y < kCellH; ++y)
            for (int x = 0; x < kCellW; ++x) (*out)[y][x] = Quantise(c[kPad + y][kPad + x]);
        ClearCounters(*out);
        return true;
    }

private:
    FaceStyle style_;
    FT_Face face_ = nullptr;
    bool ok_ = false;
};

std::uint32_t CodePoint(int code) {
    if (code == 127) return 0x2302;  // the house sign
    return code < 128 ? static_cast<std::uint32_t>(code) : kCodePage437High[code - 128];
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [FONTDIR]\n", argv[0]);
        return 2;
    }
    const std::string outDir = argv[1];
    const std::string fontDir = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu";
    const FaceStyle styles[2] = {
        {"DejaVuSansMono-Bold.ttf", 14, 11, 0.12, 0.62},  // bold: two-pixel stems, full width
        {"DejaVuSansMono.ttf", 13, 11, 0.14, 0.66},       // light: one-pixel stems
    };

    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        std::fprintf(stderr, "FreeType failed to start\n");
        return 1;
    }
    std::vector<std::uint8_t> strip(kStripW * kStripH, 0);
    for (int f = 0; f < 2; ++f) {
        Renderer r(lib, fontDir + "/" + styles[f].file, styles[f]);
        if (!r.ok()) {
            std::fprintf(stderr, "cannot open %s/%s\n", fontDir.c_str(), styles[f].file);
            return 1;
        }
        for (int code = 33; code <= 255; ++code) {
            Cell cell{};
            if (code == 0xFF) continue;  // no-break space stays blank
            if (!DrawGeometric(code, &cell) && !r.Render(CodePoint(code), &cell)) {
                std::fprintf(stderr, "no glyph for code %d\n", code);
                return 1;
            }
            const int col = 1 + kCellW * (code - 32);
            for (int y = 0; y < kCellH; ++y)
                for (int x = 0; x < kCellW; ++x) strip[(kFaceTop[f] + y) * kStripW + col + x] = cell[y][x];
        }
    }
    FT_Done_FreeType(lib);

    std::vector<std::uint8_t> palette(768, 0);
    for (int i = 0; i < 12; ++i) {
        palette[3 * i] = static_cast<std::uint8_t>(kPalette[i] >> 16);
        palette[3 * i + 1] = static_cast<std::uint8_t>(kPalette[i] >> 8);
        palette[3 * i + 2] = static_cast<std::uint8_t>(kPalette[i]);
    }
    if (!WriteFile(outDir + "/textfont.img", strip) || !WriteFile(outDir + "/textfont.pal", palette)) {
        std::fprintf(stderr, "cannot write into %s\n", outDir.c_str());
        return 1;
    }
    return 0;
}
