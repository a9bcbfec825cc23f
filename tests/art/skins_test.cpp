// The two skins and the desktop icon: exact forms, the fields the program draws into, the
// painted labels under the button boxes, and that the generator still makes these very files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "content/assets.h"
#include "display/frame.h"

namespace {

namespace fs = std::filesystem;

struct Rect {
    int x, y, w, h;
};

struct SkinCase {
    const char* name;
    AssetId palette;
    AssetId image;
    Rect buttons[10];
    int spectrumTop;  // the bars' rows, which sit two rows lower on Carbon
    int spectrumBottom;
};

// clang-format off
const SkinCase kSkins[] = {
    {"grunge", AssetId::GrungeSkinPalette, AssetId::GrungeSkinImage,
     {{35, 40, 88, 19}, {35, 65, 88, 19}, {35, 90, 88, 19}, {672, 65, 88, 19}, {672, 90, 88, 19},
      {672, 40, 88, 19}, {9, 132, 57, 19}, {73, 132, 57, 19}, {665, 132, 57, 19}, {729, 132, 57, 19}},
     131, 147},
    {"carbon", AssetId::CarbonSkinPalette, AssetId::CarbonSkinImage,
     {{25, 49, 76, 19}, {25, 73, 76, 19}, {25, 97, 76, 19}, {698, 73, 76, 19}, {698, 97, 76, 19},
      {698, 49, 76, 19}, {18, 137, 43, 8}, {79, 137, 44, 8}, {669, 137, 44, 8}, {733, 137, 43, 8}},
     133, 149},
};
// clang-format on

std::vector<unsigned char> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One skin decoded to 0x00RRGGBB through its own palette.
class Skin {
public:
    explicit Skin(const SkinCase& c) {
        const Blob pal = EmbeddedAsset(c.palette);
        const Blob img = EmbeddedAsset(c.image);
        if (pal.size != 768 || img.size != kFramePixels) return;
        pixels_.resize(kFramePixels);
        for (int i = 0; i < kFramePixels; ++i) {
            const unsigned char* e = pal.data + 3 * img.data[i];
            pixels_[i] = (std::uint32_t(e[0]) << 16) | (std::uint32_t(e[1]) << 8) | e[2];
        }
    }
    bool loaded() const { return !pixels_.empty(); }
    std::uint32_t at(int x, int y) const { return pixels_[y * 800 + x]; }
    int brightest(int x0, int y0, int x1, int y1) const {  // largest channel, inclusive rectangle
        int m = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const std::uint32_t c = at(x, y);
                m = std::max({m, int(c >> 16), int((c >> 8) & 255), int(c & 255)});
            }
        return m;
    }
    int luma(int x, int y) const {
        const std::uint32_t c = at(x, y);
        return (int(c >> 16) * 299 + int((c >> 8) & 255) * 587 + int(c & 255) * 114) / 1000;
    }

private:
    std::vector<std::uint32_t> pixels_;
};

TEST(Skins, EmbeddedWithExactSizes) {
    const fs::path root = VQM_SOURCE_DIR;
    for (const SkinCase& c : kSkins) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EmbeddedAsset(c.palette).size, 768u);
        EXPECT_EQ(EmbeddedAsset(c.image).size, 480000u);
        EXPECT_EQ(fs::file_size(root / "content/data/art" / (std::string(c.name) + ".pal")), 768u);
        EXPECT_EQ(fs::file_size(root / "content/data/art" / (std::string(c.name) + ".img")), 480000u);
    }
}

TEST(Skins, IconsArePngsOfTheirSize) {
    for (unsigned size : {48u, 64u, 128u, 256u, 512u}) {
        SCOPED_TRACE(size);
        const auto png =
            ReadFile(fs::path(VQM_SOURCE_DIR) / "content/data/icon" / ("icon" + std::to_string(size) + ".png"));
        ASSERT_GE(png.size(), 33u);
        const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
        auto be32 = [&](int at) {
            return (unsigned(png[at]) << 24) | (unsigned(png[at + 1]) << 16) | (unsigned(png[at + 2]) << 8) |
                   png[at + 3];
        };
        EXPECT_EQ(be32(16), size);  // IHDR width
        EXPECT_EQ(be32(20), size);  // IHDR height
        EXPECT_EQ(png[25], 6);      // RGBA, so the rounded corners are transparent
    }
}

// The window's icon is the 64 px desktop icon as plain RGBA: clear in the rounded corners, solid in
// the middle.
TEST(Skins, WindowIconIsEmbeddedAsRgba) {
    const Blob icon = EmbeddedAsset(AssetId::WindowIcon);
    ASSERT_EQ(icon.size, 64u * 64u * 4u);
    auto alpha = [&](int x, int y) { return icon.data[(y * 64 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(63, 63), 0);
    EXPECT_EQ(alpha(32, 32), 255);
}

// The page paints black glyph cells and the wipes blank to black, so any other colour in the
// text area would show as a seam; the menu, ticker and bars need a calm dark ground.
TEST(Skins, DarkFieldsWhereTheProgramDraws) {
    for (const SkinCase& c : kSkins) {
        SCOPED_TRACE(c.name);
        const Skin s(c);
        ASSERT_TRUE(s.loaded());
        EXPECT_EQ(s.brightest(20, 192, 769, 570), 0) << "text area";
        EXPECT_LE(s.brightest(146, 40, 649, 145), 40) << "central panel";
        EXPECT_LE(s.brightest(158, c.spectrumTop, 636, c.spectrumBottom), 16) << "spectrum strip";
        int groove = 0;
        for (int y = 195; y <= 575; ++y)
            for (int x = 775; x <= 796; ++x) groove += s.luma(x, y);
        EXPECT_GT(groove / (22 * 381), 8) << "scrollbar groove should stand out from the black page";
    }
}

// The program's glow and highlight boxes land on these rectangles, so each label must be painted
// inside its own skin's rectangle, centred.
TEST(Skins, LabelsCentredInTheirButtons) {
    for (const SkinCase& c : kSkins) {
        const Skin s(c);
        ASSERT_TRUE(s.loaded());
        for (int k = 0; k < 10; ++k) {
            SCOPED_TRACE(std::string(c.name) + " button " + std::to_string(k + 1));
            const Rect r = c.buttons[k];
            int n = 0, x0 = 800, x1 = -1, y0 = 600, y1 = -1;
            for (int y = r.y + 1; y < r.y + r.h; ++y)
                for (int x = r.x + 1; x < r.x + r.w; ++x)
                    if (s.luma(x, y) > 140) {
                        ++n;
                        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
            ASSERT_GE(n, 20) << "no legible label";
            EXPECT_NEAR((x0 + x1) / 2.0, r.x + r.w / 2.0, 2.0);
            EXPECT_NEAR((y0 + y1) / 2.0, r.y + r.h / 2.0, 1.5);
        }
    }
}

// Finds a Python 3 that has what the generator imports, or says what is missing.
std::string GeneratorPython(std::string* missing) {
    if (!fs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")) {
        *missing = "fonts-dejavu-core";
        return "";
    }
    for (const char* py : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(py) + " -c 'import numpy, PIL' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return py;
    }
    *missing = "python3 with python3-numpy and python3-pil";
    return "";
}

TEST(Skins, GeneratorRecreatesTheCommittedFiles) {
    std::string missing;
    const std::string py = GeneratorPython(&missing);
    if (py.empty()) GTEST_SKIP() << "skin generator not run: " << missing << " not installed";

    const fs::path root = VQM_SOURCE_DIR;
    const fs::path out = fs::temp_directory_path() / ("vqm_skins_" + std::to_string(::getpid()));
    fs::remove_all(out);
    const std::string cmd =
        py + " '" + (root / "tools/art/skins/make_skins.py").string() + "' --root '" + out.string() + "' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const char* rel : {"content/data/art/grunge.pal", "content/data/art/grunge.img", "content/data/art/carbon.pal",
                            "content/data/art/carbon.img", "content/data/icon/icon48.png",
                            "content/data/icon/icon64.png", "content/data/icon/icon128.png",
                            "content/data/icon/icon256.png", "content/data/icon/icon512.png",
                            "content/data/icon/window64.rgba", "docs/grunge.png", "docs/carbon.png"}) {
        SCOPED_TRACE(rel);
        const auto made = ReadFile(out / rel);
        ASSERT_FALSE(made.empty());
        EXPECT_TRUE(made == ReadFile(root / rel)) << "the generator's output differs from the committed file";
    }
    fs::remove_all(out);
}

}  // namespace
