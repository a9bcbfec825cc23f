// Pictures of the text font drawn by the program's own glyph renderer and colour tables, for
// checking by eye.
//
// Usage: preview_textfont ARTDIR OUTDIR
//   OUTDIR/strip_vN.png   the whole strip at 4x, both faces, in variant N
//   OUTDIR/variants.png   a paragraph in all 30 variants on black, 1:1 (and variants_2x.png)
//   OUTDIR/charts.png     boxes, bars, shades and accented text as a page would show them, 1:1
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "content/assets.h"
#include "display/image_io.h"
#include "magazine/colour_tables.h"
#include "magazine/page.h"

namespace {
// Filled once in main. BuildTextColoursFrom gets raw pointers into both vectors, so file scope
// keeps that memory alive while the pictures are drawn; do not resize either one after that call.
std::vector<unsigned char> stripBytes, paletteBytes;

// A file that cannot be opened gives an empty vector and a read error gives a short one. Neither
// is reported here; main's size check catches both.
std::vector<unsigned char> ReadAll(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

// Pixels are stored row by row with no padding, so (x, y) is px[y * w + x]. They start at 0, which
// is the ground the text is drawn on.
struct Image {
    int w, h;
    std::vector<std::uint32_t> px;
    Image(int w_, int h_) : w(w_), h(h_), px(static_cast<std::size_t>(w_) * h_, 0) {}
};

// The canvas only points into img.px, so the image must outlive it and keep its size while it is
// in use.
Canvas CanvasOf(Image& img) { return {img.px.data(), img.w, img.h}; }

// The bounds passed on are the whole image with the last column and row included, hence w - 1 and
// h - 1.
void Glyph(Image& img, int code, int x, int y, int face, int variant) {
    DrawGlyph(CanvasOf(img), static_cast<std::uint8_t>(code), x, y, 0, img.w - 1, 0, img.h - 1, face, variant);
}

void Text(Image& img, const std::string& s, int x, int y, int face, int variant) {
    DrawText(CanvasOf(img), s, x, y, 0, img.w - 1, 0, img.h - 1, face, variant);
}

// Enlarges by whole pixels without smoothing: with k = 4, output columns 0 to 3 read source column
// 0 and column 4 reads column 1.
Image Scale(const Image& src, int k) {
    Image out(src.w * k, src.h * k);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
            out.px[static_cast<std::size_t>(y) * out.w + x] = src.px[(y / k) * src.w + x / k];
    return out;
}

// Reports a failed write but does not stop the program, so the remaining pictures are still
// attempted.
bool Save(const std::string& path, const Image& img) {
    const bool ok = WritePng(path, img.px.data(), img.w, img.h);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

// Code page 437 text written with the bytes themselves.
std::string Cp(std::initializer_list<int> codes) {
    std::string s;
    // Codes above 127 may turn negative where char is signed, but the stored byte is the same.
    for (int c : codes) s.push_back(static_cast<char>(c));
    return s;
}
// Also cuts text longer than n, so a table column keeps its width whatever is put in it. One byte
// is one character here, so n counts characters.
std::string Pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}
// n must not be negative: the cast would turn it into an enormous length.
std::string Rep(int code, int n) { return std::string(static_cast<std::size_t>(n), static_cast<char>(code)); }

const char* const kParagraph[] = {
    "Forty issues in, the charts still argue with us. This month the Orrin Vale",
    "crew climbed six places with a 4K demo that nobody saw coming; the rest of",
    "the top ten held on by a handful of votes (the full tables start on page 4).",
};
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ARTDIR OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string art = argv[1], out = argv[2];
    stripBytes = ReadAll(art + "/textfont.img");
    paletteBytes = ReadAll(art + "/textfont.pal");
    // The sizes must match exactly, at one byte per strip pixel and three per palette entry for
    // 256 entries. Missing files arrive here as empty vectors and fail too.
    if (stripBytes.size() != static_cast<std::size_t>(kGlyphStripWidth * kGlyphStripHeight) ||
        paletteBytes.size() != 768) {
        std::fprintf(stderr, "%s does not hold a text font strip and palette\n", art.c_str());
        return 1;
    }
    BuildTextColoursFrom({stripBytes.data(), stripBytes.size()}, {paletteBytes.data(), paletteBytes.size()});
    bool ok = true;

    // The strip, wrapped into bands of 32 characters: bold above light.
    for (int variant : {1, 26, 28, 22, 5, 14}) {
        // The 224 codes from 32 to 255 fill exactly 7 bands of 32 cells. With a margin of 4 on
        // each side that makes 328 x 218, or 1312 x 872 once scaled.
        Image img(8 + 32 * 10, 8 + 7 * 30);
        for (int code = 32; code <= 255; ++code) {
            // Code 65 gives i = 33, so column 1 of band 1, at x = 14, y = 34.
            const int i = code - 32, x = 4 + (i % 32) * 10, y = 4 + (i / 32) * 30;
            Glyph(img, code, x, y, 1, variant);
            Glyph(img, code, x, y + 13, 2, variant);
        }
        // Unlike &&, &= still calls Save after an earlier failure, and one failure keeps ok false
        // to the end.
        ok &= Save(out + "/strip_v" + std::to_string(variant) + ".png", Scale(img, 4));
    }

    // The paragraph in every variant, bold lines then a light one.
    {
        Image img(760, 8 + 30 * 4 * 12);
        for (int v = 1; v <= 30; ++v) {
            // 48 rows are four text lines of 12: three of text and one left blank. Variant 2
            // starts at y = 52.
            const int y = 4 + (v - 1) * 48;
            Text(img, kParagraph[0], 23 + 9, y, 1, v);
            Text(img, kParagraph[1], 23 + 9, y + 12, 1, v);
            Text(img, kParagraph[2], 23 + 9, y + 24, 2, v);
        }
        ok &= Save(out + "/variants.png", img);
        ok &= Save(out + "/variants_2x.png", Scale(img, 2));
    }

    // Lines, bars and accents as the chart pages use them.
    {
        Image img(760, 8 + 30 * 12);
        int row = 0;
        // Each call moves row on by one, so a bare ++row below leaves an empty line. Row 8 lands
        // at y = 100. The image has room for 30 rows and 27 are used, so added lines need a taller
        // image.
        auto line = [&](const std::string& s, int face, int v) { Text(img, s, 32, 4 + 12 * row++, face, v); };
        const std::string dv = Cp({0xBA}), sv = Cp({0xB3});
        // Each table row must come to 1 + 30 + 1 + 20 + 1 = 53 characters, or the uprights and
        // joints no longer line up.
        line(Cp({0xC9}) + Rep(0xCD, 30) + Cp({0xD1}) + Rep(0xCD, 20) + Cp({0xBB}), 1, 26);
        line(dv + Pad("  MONTHLY CHART, ISSUE 40", 30) + sv + Pad(" votes  points", 20) + dv, 1, 26);
        line(Cp({0xC7}) + Rep(0xC4, 30) + Cp({0xC5}) + Rep(0xC4, 20) + Cp({0xB6}), 1, 26);
        line(dv + Pad(" 1. Orrin Vale - Lanternfall", 30) + sv + Pad("  112  " + Rep(0xDB, 8) + Cp({0xDD}), 20) + dv, 1,
             26);
        line(dv + Pad(" 2. Hexmire - Slow Copper", 30) + sv + Pad("   97  " + Rep(0xDB, 7) + Rep(0xB2, 2), 20) + dv, 1,
             26);
        // The bar steps through three shades in 4 + 3 + 2 cells; with the 7 characters before it
        // that is 16, padded to 20.
        line(dv + Pad(" 3. Quillfen - Paper Engines", 30) + sv +
                 Pad("   64  " + Rep(0xB2, 4) + Rep(0xB1, 3) + Rep(0xB0, 2), 20) + dv,
             1, 26);
        line(Cp({0xC8}) + Rep(0xCD, 30) + Cp({0xCF}) + Rep(0xCD, 20) + Cp({0xBC}), 1, 26);
        ++row;
        // Three boxes side by side: single, double across single, single across double.
        auto boxes = [&](int l1, int h1, int m1, int r1, int l2, int h2, int m2, int r2, int l3, int h3, int m3,
                         int r3) {
            // Each box takes its left end, horizontal, middle joint and right end in that order.
            // The first has cells 12 wide, the others 8, and the text row under the tops must use
            // the same widths.
            return Cp({l1}) + Rep(h1, 12) + Cp({m1}) + Rep(h1, 12) + Cp({r1}) + "  " + Cp({l2}) + Rep(h2, 8) +
                   Cp({m2}) + Rep(h2, 8) + Cp({r2}) + "  " + Cp({l3}) + Rep(h3, 8) + Cp({m3}) + Rep(h3, 8) + Cp({r3});
        };
        const std::string dvv = Cp({0xBA});
        line(boxes(0xDA, 0xC4, 0xC2, 0xBF, 0xD5, 0xCD, 0xD1, 0xB8, 0xD6, 0xC4, 0xD2, 0xB7), 2, 1);
        line(sv + Pad(" light face", 12) + sv + Pad(" box lines", 12) + sv + "  " + sv + Pad(" mixed", 8) + sv +
                 Pad(" joins", 8) + sv + "  " + dvv + Pad(" and", 8) + dvv + Pad(" more", 8) + dvv,
             2, 1);
        line(boxes(0xC3, 0xC4, 0xC5, 0xB4, 0xC6, 0xCD, 0xD8, 0xB5, 0xC7, 0xC4, 0xD7, 0xB6), 2, 1);
        line(boxes(0xC0, 0xC4, 0xC1, 0xD9, 0xD4, 0xCD, 0xCF, 0xBE, 0xD3, 0xC4, 0xD0, 0xBD), 2, 1);
        ++row;
        // These three rows must stay consecutive, so that the arms of corners, tees and cross meet
        // from one line to the next.
        line(Cp({0xC9, 0xCD, 0xCD, 0xCB, 0xCD, 0xCD, 0xBB}), 1, 1);
        line(Cp({0xCC, 0xCD, 0xCD, 0xCE, 0xCD, 0xCD, 0xB9}), 1, 1);
        line(Cp({0xC8, 0xCD, 0xCD, 0xCA, 0xCD, 0xCD, 0xBC}), 1, 1);
        ++row;
        // Repeated so that blocks and joints can be seen meeting their own copies above and below;
        // the variants run 13, 16, 13.
        for (int k = 0; k < 3; ++k)
            line(Rep(0xB0, 6) + Rep(0xB1, 6) + Rep(0xB2, 6) + Rep(0xDB, 6) + "  " + Rep(0xDC, 4) + Rep(0xDF, 4) +
                     Rep(0xDE, 1) + Rep(0xDD, 1) + Rep(0xDE, 1) + Rep(0xDD, 1) + "  " +
                     Cp({0xCE, 0xCE, 0xCE, 0xCB, 0xCA, 0xCC, 0xB9, 0xC5, 0xC5, 0xD8, 0xD7}),
                 1, 13 + 3 * (k % 2));
        ++row;
        // The codes are joined on separately because a hex escape inside a literal runs on through
        // any hex digits after it, such as the "be" of "ber".
        line("Caf" + Cp({0x82}) + " Gr" + Cp({0x81}) + "nwald, Fran" + Cp({0x87}) + "ois, " + Cp({0x8E}) + "ngstr" +
                 Cp({0x94}) + "m, Se" + Cp({0xA4}) + "or " + Cp({0x90}) + "mile, " + Cp({0x99}) + "sterby " +
                 Cp({0x9A}) + "ber " + Cp({0x8F}) + "land " + Cp({0xA5}) + "and" + Cp({0xFA}) + "x" + Cp({0xFE}),
             1, 1);
        line(Cp({0xE0}) + Cp({0xE1}) + Cp({0xE2}) + Cp({0xE3}) + Cp({0xE4}) + " r" + Cp({0xFD}) + " " + Cp({0xF1}) +
                 "3" + Cp({0xF8}) + " " + Cp({0xAE}) + "quoted" + Cp({0xAF}) + " " + Cp({0xAD}) + "Hola! " +
                 Cp({0xA8}) + "Qu" + Cp({0x82}) + "? 1" + Cp({0xAB}) + " " + Cp({0xF6}) + " " + Cp({0xF7}) + " " +
                 Cp({0xFB}) + "x " + Cp({0xEC}) + " " + Cp({0xF0}) + " [the] {brackets} <_> @#$%&*|/\\~^`'\"",
             2, 28);
        line("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 the quick brown fox jumps", 1, 26);
        line("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 the quick brown fox jumps", 2, 28);
        // Groups shapes that are easily confused, such as I, l and 1, O and 0, rn and m, vv and w,
        // in the bold face and then the light one.
        line("gjpqy Illl1 O0o Qg; rn m w vv W MW %$# !?.:,; 'wave' \"quote\" (parens) --==++", 1, 22);
        line("gjpqy Illl1 O0o Qg; rn m w vv W MW %$# !?.:,; 'wave' \"quote\" (parens) --==++", 2, 22);
        ok &= Save(out + "/charts.png", img);
        ok &= Save(out + "/charts_2x.png", Scale(img, 2));
    }
    // 1 stands for bad input files or any failed write, while 2 is kept for wrong usage.
    return ok ? 0 : 1;
}
