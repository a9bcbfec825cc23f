// The skin backgrounds, the skin keys and the chapter wipes.
#include <algorithm>

#include "magazine_fixture.h"

namespace magtest {
namespace {

constexpr std::uint32_t kGrungeFill = 0x406080;
constexpr std::uint32_t kCarbonFill = 0x804020;

class SkinsTest : public MagazineTest {
protected:
    void SetUp() override {
        MagazineTest::SetUp();
        savedPalette_.assign(&skinPalette[0][0], &skinPalette[0][0] + 2 * 256);
        savedIndex_.assign(&skinIndexImage[0][0], &skinIndexImage[0][0] + 2 * kFramePixels);
        // Index i of skin s shows colour (s, i, 0x11); the images are a gradient of indices.
        for (int s = 0; s < 2; ++s) {
            for (int i = 0; i < 256; ++i)
                skinPalette[s][i] = static_cast<std::uint32_t>(((s + 1) << 16) | (i << 8) | 0x11);
            for (int i = 0; i < kFramePixels; ++i) skinIndexImage[s][i] = (i / 800 + i % 800) & 0xFF;
        }
    }
    void TearDown() override {
        std::copy(savedPalette_.begin(), savedPalette_.end(), &skinPalette[0][0]);
        std::copy(savedIndex_.begin(), savedIndex_.end(), &skinIndexImage[0][0]);
        MagazineTest::TearDown();
    }
    static void FillBackgrounds() {
        std::fill(skinBackground[0], skinBackground[0] + kFramePixels, kGrungeFill);
        std::fill(skinBackground[1], skinBackground[1] + kFramePixels, kCarbonFill);
    }
    // Black pixels of row y within the text area's columns 20..769.
    static int BlackColumns(int y) {
        int n = 0;
        for (int x = 20; x <= 769; ++x) n += Pixel(x, y) == 0;
        return n;
    }

private:
    std::vector<std::uint32_t> savedPalette_;
    std::vector<std::int32_t> savedIndex_;
};

TEST_F(SkinsTest, BackgroundsAreThePalettedSkins) {
    BuildBackgrounds(0, 0, 799, 599, 0, 0);
    for (const auto& [x, y] : {std::pair{0, 0}, {799, 599}, {300, 200}, {1, 598}})
        for (int s = 0; s < 2; ++s)
            EXPECT_EQ(skinBackground[s][y * 800 + x], skinPalette[s][(x + y) & 0xFF]) << x << "," << y;

    // A part of the source placed elsewhere; the rest stays as it was.
    FillBackgrounds();
    BuildBackgrounds(10, 20, 4, 2, 700, 500);
    EXPECT_EQ(skinBackground[0][500 * 800 + 700], skinPalette[0][30]);
    EXPECT_EQ(skinBackground[1][502 * 800 + 704], skinPalette[1][36]);
    EXPECT_EQ(skinBackground[0][503 * 800 + 704], kGrungeFill);
    EXPECT_EQ(skinBackground[0][502 * 800 + 705], kGrungeFill);
    // A rectangle reaching past the frame converts only what lies inside it.
    BuildBackgrounds(790, 590, 20, 20, 790, 590);
    EXPECT_EQ(skinBackground[0][599 * 800 + 799], skinPalette[0][(799 + 599) & 0xFF]);
}

TEST_F(SkinsTest, SkinKeysTakeEffectInTheSameFrame) {
    FillBackgrounds();
    const struct {
        bool f1, f2;
        int skin;
        std::uint32_t background;
    } cases[] = {{false, true, 2, kCarbonFill},
                 {true, false, 1, kGrungeFill},
                 {true, true, 2, kCarbonFill},
                 {false, false, 2, kCarbonFill}};
    for (const auto& c : cases) {
        if (c.f1) InputKey(kKeyF1, true);
        if (c.f2) InputKey(kKeyF1 + 1, true);
        Frame();
        InputKey(kKeyF1, false);
        InputKey(kKeyF1 + 1, false);
        EXPECT_EQ(activeSkin, c.skin);
        EXPECT_EQ(Pixel(400, 590), c.background);
    }
    // The active Articles button is highlighted at its Carbon rectangle in that frame.
    InputKey(kKeyF1 + 1, true);
    Frame();
    EXPECT_EQ(Pixel(26, 98), 0x755F70u);  // (100, 150, 250) at 95 over the Carbon fill
    EXPECT_EQ(Pixel(24, 98), kCarbonFill);
}

TEST_F(SkinsTest, WipeStepsBlankInterleavedColumns) {
    FillBackgrounds();
    ClearChapter(0);
    const struct { int skin, i, bottom; } cases[] = {{1, 749, 569}, {2, 749, 570}, {1, 740, 569}, {1, 0, 569}};
    for (const auto& c : cases) {
        activeSkin = c.skin;
        WipeStep(c.i);
        const std::uint32_t fill = c.skin == 1 ? kGrungeFill : kCarbonFill;
        for (int y : {192, 300, c.bottom}) {
            for (int x = 20; x <= 769; ++x) {
                const int k = x - 20;
                const bool left = k % 2 == 0 && k <= c.i;
                const bool right = (769 - x) % 2 == 0 && 769 - x <= c.i;
                ASSERT_EQ(Pixel(x, y) == 0, left || right) << "i " << c.i << " x " << x << " y " << y;
            }
        }
        EXPECT_EQ(Pixel(19, 300), fill);
        EXPECT_EQ(Pixel(770, 300), fill);  // the text area ends at 769
        EXPECT_EQ(Pixel(400, 191), fill);
        EXPECT_EQ(Pixel(400, c.bottom + 1), fill);
    }
    // The last WipeOut step leaves exactly 21 ... 27 and 762 ... 768.
    activeSkin = 1;
    WipeStep(740);
    std::vector<int> open;
    for (int x = 20; x <= 769; ++x)
        if (Pixel(x, 400) != 0) open.push_back(x);
    EXPECT_EQ(open, (std::vector<int>{21, 23, 25, 27, 762, 764, 766, 768}));
}

std::vector<int> presentedBlack;
void RecordBlackColumns(long) {
    int n = 0;
    for (int x = 20; x <= 769; ++x) n += frameBuffer[300 * 800 + x] == 0;
    presentedBlack.push_back(n);
}

TEST_F(SkinsTest, WipesPresentSeventyFiveFramesEachAndKeepTheClock) {
    FillBackgrounds();
    ClearChapter(0);
    presentedBlack.clear();
    SetNullDisplayPumpHook(RecordBlackColumns);
    const double clock = animationClock;
    WipeOut();
    WipeIn();
    SetNullDisplayPumpHook(nullptr);
    ASSERT_EQ(presentedBlack.size(), 150u);
    EXPECT_EQ(presentedBlack.front(), 2);  // i = 0: columns 20 and 769
    EXPECT_EQ(presentedBlack[74], 742);    // i = 740
    EXPECT_EQ(presentedBlack[75], 750);    // i = 749: the whole area, 20 to 769
    EXPECT_EQ(presentedBlack.back(), 10);  // i = 9
    EXPECT_TRUE(std::is_sorted(presentedBlack.begin(), presentedBlack.begin() + 75));
    EXPECT_TRUE(std::is_sorted(presentedBlack.rbegin(), presentedBlack.rbegin() + 75));
    // Each step adds its measured length to the animation clock and keeps the ticker moving.
    EXPECT_GT(animationClock, clock + 150 * 250.0 / 60);
    EXPECT_GT(tickerPosition, 1);
}

}  // namespace
}  // namespace magtest

namespace magtest {
namespace {

// A skin number without a row in the table is an error where it is first used, never another
// skin's tables.
TEST(SkinTableDeathTest, UnknownSkinsStopTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int skin : {1, 2}) EXPECT_EQ(SkinSlot(skin), skin - 1);
    for (int skin : {0, 3, -1}) EXPECT_DEATH(SkinSlot(skin), "there is no skin " + std::to_string(skin)) << skin;
    activeSkin = 3;
    EXPECT_DEATH(TextAreaBottom(), "there is no skin 3");
    activeSkin = 1;
}

}  // namespace
}  // namespace magtest
