// Renders chapter lines to a PNG the way the page shows them, for proof-reading the issue text.
// Usage: vqm_preview CHAPTER OUT.png [FIRST_LINE [LINES]]
// Draws LINES lines (default: the rest of the chapter) from FIRST_LINE (default 0) in one tall
// image: 9 x 12 cells, 81 columns, the line rules behind the text (the rainbow frozen at time 0).
// It uses the built-in text font; when the font is not in the build yet, every character is
// drawn as a block in its colour, which still shows layout, colours and line lengths.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "content/assets.h"
#include "content/chapter_view.h"
#include "content/content_table.h"
#include "display/image_io.h"

namespace {

constexpr int kCellW = 9, kCellH = 12, kWidth = 20 + 9 * 81 + 20;

std::uint32_t Rgb(int r, int g, int b) { return static_cast<std::uint32_t>((r << 16) | (g << 8) | b); }

// The colour of a grey level c in variant v (1..31): the ten tint groups at three brightnesses.
std::uint32_t Tint(int r, int g, int b, int v) {
    if (v < 1 || v > 30) return 0;
    const int step = (v - 1) % 3, group = (v - 1) / 3;
    auto dim = [&](int c) { return step == 0 ? c : step == 1 ? (2 * c) / 3 : c / 2; };
    int R = dim(r), G = dim(g), B = dim(b);
    auto f7 = [](int x) { return (7 * x + 4) / 10; };
    auto f3 = [](int x) { return (3 * x + 4) / 10; };
    switch (group) {
    case 1: G = B = 0; break;
    case 2: R = B = 0; break;
    case 3: R = G = 0; break;
    case 4: B = 0; break;
    case 5: R = 0; break;
    case 6: G = 0; break;
    case 7:
        G = f7(G);
        B = f3(B);
        break;
    case 8:
        R = f3(R);
        G = f7(G);
        break;
    case 9:
        R = f7(R);
        B = f7(B);
        break;
    default: break;
    }
    return Rgb(R, G, B);
}

void Rule(std::vector<std::uint32_t>& img, int y, int kind) {
    static const std::uint32_t mid[8] = {0, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    static const std::uint32_t edge[8] = {0, 0x888888, 0x880000, 0x008800, 0x000088, 0x888800, 0x008888, 0x880088};
    for (int i = 0; i <= 750; ++i) {
        const int x = 20 + i;
        if (kind >= 1 && kind <= 7) {
            if (i == 750) break;
            img[y * kWidth + x] = mid[kind];
            img[(y - 1) * kWidth + x] = img[(y + 1) * kWidth + x] = edge[kind];
        } else if (kind == 8) {
            const double t = i;
            auto ch = [&](double a, double ph, double s) {
                return static_cast<int>(std::nearbyint(s * std::sin(a * t + ph) + s + 1));
            };
            img[y * kWidth + x] = Rgb(ch(0.01, 0, 124), ch(0.012, 0.96, 124), ch(0.013, 2.47, 124));
            img[(y - 1) * kWidth + x] = img[(y + 1) * kWidth + x] =
                Rgb(ch(0.01, 0, 64), ch(0.012, 0.96, 64), ch(0.013, 2.47, 64));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vqm_preview CHAPTER OUT.png [FIRST_LINE [LINES]]\n");
        return 2;
    }
    const int chapter = std::atoi(argv[1]);
    BuildContentTable();
    LoadChapter(chapter);
    const ChapterView& v = chapterView;
    int first = argc > 3 ? std::atoi(argv[3]) : 0;
    if (first < 0) first = 0;
    if (first > v.lineCount) first = v.lineCount;
    int lines = argc > 4 ? std::atoi(argv[4]) : v.lineCount - first;
    if (lines > v.lineCount - first) lines = v.lineCount - first;
    if (lines < 1) lines = 1;

    const Blob strip = EmbeddedAsset(AssetId::TextFontStrip);
    const Blob pal = EmbeddedAsset(AssetId::TextFontPalette);
    const bool haveFont = strip.size >= 2048u * 28u && pal.size >= 768u;

    const int height = 8 + lines * kCellH + 8;
    std::vector<std::uint32_t> img(static_cast<std::size_t>(kWidth) * height, 0);
    for (int r = 0; r < lines; ++r) {
        const int line = first + r;
        const int y0 = 8 + r * kCellH;
        Rule(img, y0 + 6, LineKindValue(v.kind[line]));
        for (int c = 1; c < kViewColumns; ++c) {
            const int code = v.chars[line][c], face = v.font[line][c], var = v.colour[line][c];
            if (code <= 32 || (face != 1 && face != 2)) continue;
            const int x0 = 23 + 9 * c;
            for (int gy = 0; gy < kCellH; ++gy) {
                for (int gx = 0; gx < kCellW; ++gx) {
                    int p;
                    if (haveFont) {
                        p = strip.data[((face == 1 ? 0 : 14) + gy) * 2048 + 9 * (code - 32) + 1 + gx];
                    } else {
                        p = (gy >= 2 && gy < 10 && gx >= 1 && gx < 8) ? 6 : 0;
                    }
                    if (p == 0) continue;
                    std::uint32_t col;
                    if (haveFont) {
                        col = Tint(pal.data[3 * p], pal.data[3 * p + 1], pal.data[3 * p + 2], var);
                    } else {
                        col = Tint(0xFC, 0xFE, 0xFC, var);
                    }
                    img[(y0 + gy) * kWidth + x0 + gx] = col;
                }
            }
        }
    }
    if (!WritePng(argv[2], img.data(), kWidth, height)) {
        std::fprintf(stderr, "vqm_preview: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("chapter %d: lines %d..%d of %d%s\n", chapter, first, first + lines - 1, v.lineCount,
                haveFont ? "" : " (no text font in the build: characters drawn as blocks)");
    return 0;
}
