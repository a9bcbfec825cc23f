// Pixel conversion: exact per-pixel results for every converter, in blocks and remainders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "display/convert.h"
#include "display/scaling.h"
#include "tests/common/sharp_sample.h"

namespace {
// One converter under test. It pairs the form the program selects with its plain reference and the
// bytes both must write for two known pixels, so a new format joins most tests here by adding one
// entry to the table.
struct Case {
    const char* name;
    RowConverter fast;
    RowConverter plain;
    int bytesPerPixel;
    // In memory order, lowest address first, so a 16-bit result stands low byte first.
    std::vector<std::uint8_t> of123456;  // bytes written for 0x00123456
    std::vector<std::uint8_t> ofWhite;   // bytes written for 0x00FFFFFF
};

// To565 shows how the bytes come about: 0x12 keeps its top 5 bits (2), 0x34 its top 6 (13), 0x56
// its top 5 (10), and 2<<11 | 13<<5 | 10 is 0x11AA, stored as AA 11. The swapped form puts 10 on
// top and 2 at the bottom: 0x51A2.
const Case kCases[] = {
    {"Copy32", Copy32, scalar::Copy32, 4, {0x56, 0x34, 0x12, 0x00}, {0xFF, 0xFF, 0xFF, 0x00}},
    {"Swap32", Swap32, scalar::Swap32, 4, {0x12, 0x34, 0x56, 0x00}, {0xFF, 0xFF, 0xFF, 0x00}},
    {"Pack24", Pack24, scalar::Pack24, 3, {0x56, 0x34, 0x12}, {0xFF, 0xFF, 0xFF}},
    {"Pack24Swapped", Pack24Swapped, scalar::Pack24Swapped, 3, {0x12, 0x34, 0x56}, {0xFF, 0xFF, 0xFF}},
    {"To565", To565, scalar::To565, 2, {0xAA, 0x11}, {0xFF, 0xFF}},
    {"To565Swapped", To565Swapped, scalar::To565Swapped, 2, {0xA2, 0x51}, {0xFF, 0xFF}},
    {"To555", To555, scalar::To555, 2, {0xCA, 0x08}, {0xFF, 0x7F}},
    {"To555Swapped", To555Swapped, scalar::To555Swapped, 2, {0xC2, 0x28}, {0xFF, 0x7F}},
};

// Runs a converter over a whole row and returns exactly the bytes it should have filled. An empty
// row gives an empty result, with the guard byte still checked.
std::vector<std::uint8_t> Convert(RowConverter c, const std::vector<std::uint32_t>& row, int bpp) {
    // A guard byte after the row catches a converter that writes past its count.
    std::vector<std::uint8_t> out(row.size() * bpp + 1, 0xEE);
    c(row.data(), out.data(), static_cast<std::int32_t>(row.size()));
    EXPECT_EQ(out.back(), 0xEE);
    // The guard must go before the return, since callers compare whole vectors and count back from
    // the end.
    out.pop_back();
    return out;
}
}  // namespace

// Literal bytes catch a mistake that the fast and plain forms share, which comparing one with the
// other can't show.
TEST(Convert, KnownPixels) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (RowConverter f : {c.fast, c.plain}) {
            EXPECT_EQ(Convert(f, {0x00123456u}, c.bytesPerPixel), c.of123456);
            EXPECT_EQ(Convert(f, {0x00FFFFFFu}, c.bytesPerPixel), c.ofWhite);
        }
    }
}

TEST(Convert, EveryLengthMatchesThePlainForm) {
    // Lengths below one block, on and off block edges, and an 803-pixel row.
    std::mt19937 rng(7);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (int n : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 800, 803}) {
            std::vector<std::uint32_t> row(n);
            for (auto& p : row) p = rng() & 0xFFFFFF;
            EXPECT_EQ(Convert(c.fast, row, c.bytesPerPixel), Convert(c.plain, row, c.bytesPerPixel)) << "n=" << n;
        }
        // The last pixels of the 803-pixel row equal a one-pixel conversion of the same pixel.
        std::vector<std::uint32_t> row(803, 0x00123456u);
        // 803 leaves three pixels over after blocks of 4, 8 or 16, so the row's last pixel lies
        // outside any full block of those sizes.
        const auto out = Convert(c.fast, row, c.bytesPerPixel);
        const std::vector<std::uint8_t> last(out.end() - c.bytesPerPixel, out.end());
        EXPECT_EQ(last, c.of123456);
    }
}

// Depth and all three masks must fit one known format. Fifteen bits with the 555 masks, or 565 red
// with 555 green, yields null rather than the nearest converter.
TEST(Convert, SelectionNeedsAnExactMatch) {
    struct Row {
        std::uint32_t bits, r, g, b;
        RowConverter expected;
    };
    const Row rows[] = {
        {32, 0xFF0000, 0x00FF00, 0x0000FF, Copy32},
        {32, 0x0000FF, 0x00FF00, 0xFF0000, Swap32},
        {24, 0xFF0000, 0x00FF00, 0x0000FF, Pack24},
        {24, 0x0000FF, 0x00FF00, 0xFF0000, Pack24Swapped},
        {16, 0xF800, 0x07E0, 0x001F, To565},
        {16, 0x001F, 0x07E0, 0xF800, To565Swapped},
        {16, 0x7C00, 0x03E0, 0x001F, To555},
        {16, 0x001F, 0x03E0, 0x7C00, To555Swapped},
        {15, 0x7C00, 0x03E0, 0x001F, nullptr},
        {16, 0xF800, 0x03E0, 0x001F, nullptr},
        {16, 0x7C00, 0x07E0, 0x001F, nullptr},
        {8, 0, 0, 0, nullptr},
        {32, 0xFF000000, 0x00FF0000, 0x0000FF00, nullptr},
    };
    for (const Row& r : rows) EXPECT_EQ(SelectRowConverter(r.bits, r.r, r.g, r.b), r.expected) << r.bits;
}

TEST(ConvertFrame, EveryRowIsConvertedAndThePaddingIsLeftAlone) {
    const int w = 19, h = 5;  // 19 is not a multiple of any block
    std::vector<std::uint32_t> frame(w * h);
    std::mt19937 rng(7);
    for (auto& p : frame) p = rng() & 0xFFFFFF;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The pitch is 81, 62 or 43 bytes for 4-, 3- or 2-byte pixels, never a multiple of the
        // pixel size, so the second row already starts off pixel alignment.
        const int pitch = w * c.bytesPerPixel + 5;
        std::vector<std::uint8_t> surface(static_cast<std::size_t>(pitch) * h, 0xEE);
        ConvertFrame(frame.data(), w, h, c.fast, {surface.data(), pitch, c.bytesPerPixel});
        std::vector<std::uint8_t> one(c.bytesPerPixel);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* row = surface.data() + static_cast<std::size_t>(y) * pitch;
            for (int x = 0; x < w; ++x) {
                // The reference converts one pixel at a time, so its result can't depend on
                // blocks, row length or position.
                c.plain(&frame[y * w + x], one.data(), 1);
                ASSERT_EQ(std::memcmp(row + x * c.bytesPerPixel, one.data(), c.bytesPerPixel), 0) << x << "," << y;
            }
            for (int b = w * c.bytesPerPixel; b < pitch; ++b) ASSERT_EQ(row[b], 0xEE) << y;
        }
    }
}

// The letterboxes of 1366 × 768, 1920 × 1080, 2560 × 1440 and 3840 × 2160, a size just above 2×
// and one below the frame's half-way mark, on a small frame so that every edge is looked at.
TEST(ConvertSharp, MatchesTheRenderersTwoStepsWithinRounding) {
    const struct {
        int fw, fh, sw, sh;
    } sizes[] = {{80, 60, 102, 76},  {80, 60, 144, 108}, {80, 60, 192, 144},    {80, 60, 288, 216},
                 {80, 60, 161, 121}, {7, 5, 29, 23},     {800, 600, 2880, 2160}};
    for (const auto& z : sizes) {
        const ScalePlan plan = PlanScaling(z.sw, z.sh, z.fw, z.fh);
        // The width ratio is rounded up, so the enlarged frame is never narrower than the screen:
        // 161 over 80 gives 240 / 80 = 3, and 29 over 7 gives 35 / 7 = 5.
        const int k = std::max(plan.prescale, (z.sw + z.fw - 1) / z.fw);
        std::vector<std::uint32_t> frame(static_cast<std::size_t>(z.fw) * z.fh);
        std::mt19937 rng(z.sw);
        for (auto& p : frame) p = rng() & 0xFFFFFF;
        // One plan serves both converters in turn, so the second pass also shows that the first
        // left it usable.
        SharpScaling scaling = PlanSharpScaling(z.sw, z.sh, z.fw, z.fh, k);
        for (RowConverter converter : {Copy32, Swap32}) {
            SCOPED_TRACE(testing::Message() << z.sw << "x" << z.sh << (converter == Swap32 ? " swapped" : ""));
            const int pitch = z.sw * 4 + 12;
            std::vector<std::uint8_t> surface(static_cast<std::size_t>(pitch) * z.sh, 0xEE);
            ConvertFrameSharp(frame.data(), z.fw, z.fh, converter, {surface.data(), pitch, 4}, scaling);
            // Kept apart because the limits differ: a pixel inside one frame pixel must match
            // exactly, while a blend may be one step off per channel.
            int worstSharp = 0, worstMixed = 0;
            for (int y = 0; y < z.sh; ++y) {
                const std::uint8_t* row = surface.data() + static_cast<std::size_t>(y) * pitch;
                for (int x = 0; x < z.sw; ++x) {
                    bool mixed = false;
                    const std::uint32_t want = SharpSample(frame, z.fw, z.fh, z.sw, z.sh, k, x, y, &mixed);
                    std::uint8_t expected[4];
                    // The expected pixel goes through the same converter, which puts its bytes in
                    // surface order and lets one comparison serve both the plain and the swapped
                    // layout.
                    converter(&want, expected, 1);
                    int d = 0;
                    // Only the three colour bytes count; the fourth is not compared.
                    for (int b = 0; b < 3; ++b) d = std::max(d, std::abs(row[4 * x + b] - expected[b]));
                    (mixed ? worstMixed : worstSharp) = std::max(mixed ? worstMixed : worstSharp, d);
                }
                for (int b = z.sw * 4; b < pitch; ++b) ASSERT_EQ(row[b], 0xEE) << y;
            }
            EXPECT_EQ(worstSharp, 0) << "a pixel inside one frame pixel differs from it";
            EXPECT_LE(worstMixed, 1) << "a blended edge pixel is off the mix";
        }
    }
}

// A tap with a nonzero weight mixes its source pixel with the next one; with zero weight it reads
// the source alone. Seven frame pixels have six inner edges, so at most 6 of the 29 taps may
// blend.
TEST(ConvertSharp, EachEdgeBlendsAtMostOneScreenPixel) {
    for (const auto& [screen, frame] :
         {std::pair{1024, 800}, std::pair{2880, 800}, std::pair{1440, 600}, std::pair{1201, 600}, std::pair{29, 7}}) {
        const int k = (screen + frame - 1) / frame;
        const std::vector<SharpTap> taps = PlanSharpTaps(screen, frame, k);
        SCOPED_TRACE(testing::Message() << screen << " of " << frame);
        ASSERT_EQ(taps.front().source, 0);
        // The last tap must reach the last frame pixel, either directly or as the neighbour it
        // blends in.
        ASSERT_EQ(taps.back().source + (taps.back().weight ? 1 : 0), frame - 1);
        std::vector<int> blends(static_cast<std::size_t>(frame), 0);  // screen pixels mixing a and a + 1
        for (std::size_t i = 0; i < taps.size(); ++i) {
            if (i > 0) {
                // Sources may repeat, as they must when enlarging, but never step back.
                ASSERT_LE(taps[i - 1].source, taps[i].source);
            }
            // A blending tap also reads source + 1, so that index has to stay inside the frame
            // too.
            ASSERT_LE(taps[i].source + (taps[i].weight ? 1 : 0), frame - 1);
            if (taps[i].weight) {
                ASSERT_LE(++blends[static_cast<std::size_t>(taps[i].source)], 1) << i;
            }
        }
    }
}
