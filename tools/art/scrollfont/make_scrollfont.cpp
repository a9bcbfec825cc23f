// Makes the intro's big font: 59 glyphs of 32 x 32 for the codes 32 (space) to 90 ("Z"), side by side
// in one 1888 x 32 strip of palette indices (0 empty, 255 set), and its 256-entry grey palette.
//
// Letter shapes start from a bold sans outline, widened and stretched so that capitals and digits
// fill the cell; the rasterised result is then reworked on the pixel grid: strokes thickened to a
// minimum, stray pixels removed, outer corners clipped and a one-row cut through the lower half,
// so the face stays legible on the sine waves and under the one-pixel highlight and shadow.
//
// usage: make_scrollfont FONT.ttf OUT.img OUT.pal [PREVIEW.pgm]
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int kCell = 32;
constexpr int kFirst = 32;
constexpr int kLast = 90;
constexpr int kGlyphs = kLast - kFirst + 1;
constexpr int kStripWidth = kGlyphs * kCell;
constexpr int kOver = 8;  // supersampling per axis
constexpr int kBig = kCell * kOver;

// Layout of the cell, in output pixels.
constexpr int kCapTop = 1;     // first row of a capital
constexpr int kBaseline = 30;  // first row below a capital
constexpr int kLeft = 2;       // capitals span columns kLeft .. kLeft + kWidth - 1
constexpr int kWidth = 28;
constexpr double kEmbolden = 1.6;  // extra stroke weight, output pixels
constexpr int kCutRow = 21;        // the decorative slit through the lower half

bool Fail(const char* what) {
    std::fprintf(stderr, "make_scrollfont: %s\n", what);
    return false;
}

int Die(const char* what) {
    Fail(what);
    return 1;
}

bool IsLetterOrDigit(int c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

struct Outline {
    FT_Outline* outline;
    FT_BBox box;  // 26.6 pixels of the supersampled size
};

bool LoadOutline(FT_Face face, int c, Outline* out) {
    if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline* o = &face->glyph->outline;
    FT_Outline_Embolden(o, static_cast<FT_Pos>(kEmbolden * kOver * 64));
    out->outline = o;
    FT_Outline_Get_CBox(o, &out->box);
    return true;
}

// Renders one glyph into a kBig x kBig coverage image (0..255), placed and scaled for its class.
bool RenderBig(FT_Library lib, FT_Face face, int c, double capHeight26, std::vector<unsigned char>* big) {
    big->assign(kBig * kBig, 0);
    if (c == ' ') return true;
    Outline g;
    if (!LoadOutline(face, c, &g)) return Fail("cannot load a glyph");
    const double boxW = (g.box.xMax - g.box.xMin) / 64.0;
    const double boxTop = g.box.yMax / 64.0, boxBottom = g.box.yMin / 64.0;

    // One vertical scale for every glyph, from the capital height, so punctuation keeps its place.
    double sy = (kBaseline - kCapTop) * kOver / (capHeight26 / 64.0);
    double baseline = kBaseline * kOver;  // in supersampled rows from the cell top
    // Anything reaching outside the cell (Q's tail, brackets, the comma) is squeezed back in.
    const double top = baseline - boxTop * sy, bottom = baseline - boxBottom * sy;
    if (top < 0 || bottom > kBig) {
        const double lo = std::max(0.0, top), hi = std::min(double(kBig), bottom);
        sy = (hi - lo) / (boxTop - boxBottom);
        baseline = lo + boxTop * sy;
    }
    double sx = sy;
    const double naturalW = boxW * sx;
    if (IsLetterOrDigit(c)) {
        // Widen the narrow ones a little, bring the wide ones into the cell.
        const double target = std::min(double(kWidth * kOver), naturalW * 1.15);
        sx = target / boxW;
    } else if (naturalW > kWidth * kOver) {
        sx = kWidth * kOver / boxW;
    }
    const double inkW = boxW * sx;
    const double left = kLeft * kOver + (kWidth * kOver - inkW) / 2;

    // FreeType's y grows upwards; the bitmap's origin is its bottom-left corner.
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(std::lround(sx * 65536));
    m.xy = 0;
    m.yx = 0;
    m.yy = static_cast<FT_Fixed>(std::lround(sy * 65536));
    FT_Outline_Translate(g.outline, -g.box.xMin, 0);
    FT_Outline_Transform(g.outline, &m);
    FT_Outline_Translate(g.outline, static_cast<FT_Pos>(std::lround(left * 64)),
                         static_cast<FT_Pos>(std::lround((kBig - baseline) * 64)));

    FT_Bitmap bmp;
    std::memset(&bmp, 0, sizeof bmp);
    bmp.rows = kBig;
    bmp.width = kBig;
    bmp.pitch = kBig;
    bmp.pixel_mode = FT_PIXEL_MODE_GRAY;
    bmp.num_grays = 256;
    std::vector<unsigned char> buf(kBig * kBig, 0);
    bmp.buffer = buf.data();
    if (FT_Outline_Get_Bitmap(lib, g.outline, &bmp)) return Fail("cannot rasterise a glyph");
    // FreeType fills the bitmap top row first.
    *big = buf;
    return true;
}

using Cell = std::vector<unsigned char>;  // kCell x kCell, 1 set, 0 empty

Cell Downsample(const std::vector<unsigned char>& big) {
    Cell cell(kCell * kCell, 0);
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            int sum = 0;
            for (int v = 0; v < kOver; ++v)
                for (int u = 0; u < kOver; ++u) sum += big[(y * kOver + v) * kBig + x * kOver + u];
            cell[y * kCell + x] = sum * 2 >= 255 * kOver * kOver ? 1 : 0;
        }
    return cell;
}

int At(const Cell& c, int x, int y) {
    if (x < 0 || y < 0 || x >= kCell || y >= kCell) return 0;
    return c[y * kCell + x];
}

// A pixel with at most one set neighbour of its four is a rasterising accident.
void RemoveStrays(Cell* c) {
    Cell in = *c;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            if (!At(in, x, y)) continue;
            const int n = At(in, x - 1, y) + At(in, x + 1, y) + At(in, x, y - 1) + At(in, x, y + 1);
            if (n <= 1) (*c)[y * kCell + x] = 0;
        }
}

// Fills one-pixel notches in straight edges, so stems read solid under the gradient.
void FillNotches(Cell* c) {
    Cell in = *c;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            if (At(in, x, y)) continue;
            const bool horizontal = At(in, x - 1, y) && At(in, x + 1, y) && At(in, x, y - 1) + At(in, x, y + 1) >= 1;
            const bool vertical = At(in, x, y - 1) && At(in, x, y + 1) && At(in, x - 1, y) + At(in, x + 1, y) >= 1;
            if (horizontal || vertical) (*c)[y * kCell + x] = 1;
        }
}

// Outer corners cut by one pixel: the chamfered look of demo lettering.
void ClipCorners(Cell* c) {
    Cell in = *c;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            if (!At(in, x, y)) continue;
            const int l = At(in, x - 1, y), r = At(in, x + 1, y), u = At(in, x, y - 1), d = At(in, x, y + 1);
            const bool corner =
                (!l && !u && r && d && At(in, x + 1, y + 1)) || (!r && !u && l && d && At(in, x - 1, y + 1)) ||
                (!l && !d && r && u && At(in, x + 1, y - 1)) || (!r && !d && l && u && At(in, x - 1, y - 1));
            // Keep small dots and thin strokes whole.
            const int area = l + r + u + d + At(in, x + 2, y) + At(in, x - 2, y) + At(in, x, y + 2) + At(in, x, y - 2);
            if (corner && area >= 4) (*c)[y * kCell + x] = 0;
        }
}

// A one-row slit through capitals and digits, kept only where the stroke stays joined on both sides.
void CutSlit(Cell* c) {
    for (int x = 0; x < kCell; ++x)
        if (At(*c, x, kCutRow) && At(*c, x, kCutRow - 1) && At(*c, x, kCutRow + 1) && At(*c, x, kCutRow - 2) &&
            At(*c, x, kCutRow + 2))
            (*c)[kCutRow * kCell + x] = 0;
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_scrollfont FONT.ttf OUT.img OUT.pal [PREVIEW.pgm]\n");
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib)) return Die("cannot start FreeType");
    if (FT_New_Face(lib, argv[1], 0, &face)) return Die("cannot open the font");
    if (FT_Set_Pixel_Sizes(face, 0, 40 * kOver)) return Die("cannot size the font");

    // The capital height after emboldening, measured on H.
    Outline h;
    if (!LoadOutline(face, 'H', &h)) return Die("the font has no H");
    const double capHeight = static_cast<double>(h.box.yMax - h.box.yMin);
    if (capHeight <= 0) return Die("the font's H is empty");

    std::vector<unsigned char> strip(kStripWidth * kCell, 0);
    std::vector<unsigned char> big;
    for (int c = kFirst; c <= kLast; ++c) {
        if (!RenderBig(lib, face, c, capHeight, &big)) return 1;
        Cell cell = Downsample(big);
        FillNotches(&cell);
        RemoveStrays(&cell);
        if (IsLetterOrDigit(c)) {
            ClipCorners(&cell);
            CutSlit(&cell);
        }
        const int g = c - kFirst;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) strip[y * kStripWidth + g * kCell + x] = cell[y * kCell + x] ? 255 : 0;
    }

    // A grey ramp: entry 0 black and entry 255 white, the two the strip uses.
    std::vector<unsigned char> pal(768);
    for (int i = 0; i < 256; ++i) pal[3 * i] = pal[3 * i + 1] = pal[3 * i + 2] = static_cast<unsigned char>(i);

    if (!WriteFile(argv[2], strip)) return Die("cannot write the image");
    if (!WriteFile(argv[3], pal)) return Die("cannot write the palette");
    if (argc > 4) {
        std::string pgm = "P5\n" + std::to_string(kStripWidth) + " " + std::to_string(kCell) + "\n255\n";
        std::vector<unsigned char> bytes(pgm.begin(), pgm.end());
        bytes.insert(bytes.end(), strip.begin(), strip.end());
        if (!WriteFile(argv[4], bytes)) return Die("cannot write the preview");
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
