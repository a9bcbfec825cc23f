// Opening a chapter at a line: the wipes, the page, and the panel as a reader who went there
// by hand would find them.
#include <vector>

#include "magazine_fixture.h"

namespace magtest {
namespace {

constexpr int kWipeFrames = 150;  // WipeOut and WipeIn, 75 each

// What the panel and the page show, apart from the animation.
struct ReaderPlace {
    int topLine, scrollOffset, menuPage;
    std::vector<int> selected;
    std::vector<int> activeButtons;
    bool operator==(const ReaderPlace&) const = default;
};
ReaderPlace CurrentPlace() {
    ReaderPlace p{chapterView.topLine, chapterView.scrollOffset, menuPage, {}, {}};
    for (int c = 1; c <= kPageSwitchEntry; ++c)
        if (chapterSelected[c]) p.selected.push_back(c);
    for (int k = 1; k <= kButtonCount; ++k)
        if (buttonTable[k].active) p.activeButtons.push_back(k);
    return p;
}

class OpenChapterTest : public MagazineTest {
protected:
    void SetUp() override {
        MagazineTest::SetUp();
        // The pointer rests right of the scrollbar, below the buttons: over nothing.
        Mouse(790, 590, false);
        Frames(2);
    }
    static void Tap(int key) {
        InputKey(key, true);
        Frame();
        InputKey(key, false);
        Frame();
    }
    static void Click(int x, int y) {
        Mouse(x, y, true);
        Frames(2);
        Mouse(790, 590, false);
        Frame();
    }
    // The frame's text area against the page drawn straight from the view onto the background.
    static void ExpectTextAreaIsThePage() {
        std::vector<std::uint32_t> expected(skinBackground[SkinSlot(activeSkin)],
                                            skinBackground[SkinSlot(activeSkin)] + kFramePixels);
        const double clock = animationClock;  // the frame draws with the clock it starts with
        Frame();
        const double after = animationClock;
        animationClock = clock;
        DrawPage({expected.data(), kFrameWidth, kFrameHeight}, chapterView, chapterView.topLine, TextAreaBottom());
        animationClock = after;
        const std::uint32_t* shown = NullDisplayLastFrame();
        for (int y = 192; y <= TextAreaBottom(); ++y)
            for (int x = 20; x <= 769; ++x)
                ASSERT_EQ(shown[y * kFrameWidth + x], expected[y * kFrameWidth + x]) << x << "," << y;
    }
};

TEST_F(OpenChapterTest, ChapterFourAtLine1270IsWhereAReaderScrollingThereWouldBe) {
    // By hand: the Charts menu, "> Group Release Stats", 38 pages down and four wheel steps back.
    Click(79, 75);
    Click(200, 102);
    ASSERT_EQ(chapterSelected[4], 1);
    for (int i = 0; i < 38; ++i) Tap(kKeyPageDown);
    for (int i = 0; i < 4; ++i) InputWheelStep(-1);
    Frame();
    ASSERT_EQ(chapterView.topLine, 1270);
    Frame();
    const ReaderPlace byHand = CurrentPlace();
    const std::vector<std::uint8_t> line(chapterView.chars[1270], chapterView.chars[1270] + kViewColumns);

    // From a fresh start on the Articles page and the editorial.
    BuildStartUpState();
    WriteFixtureFont();
    Mouse(790, 590, false);
    Frame();
    const long before = WipeFramesPresented();
    EXPECT_TRUE(OpenChapter(4, 1270));
    EXPECT_EQ(WipeFramesPresented(), before + kWipeFrames);
    EXPECT_EQ(chapterView.topLine, 1270);
    EXPECT_EQ(std::vector<std::uint8_t>(chapterView.chars[1270], chapterView.chars[1270] + kViewColumns), line);
    Frame();
    EXPECT_EQ(CurrentPlace(), byHand);
    ExpectTextAreaIsThePage();
}

TEST_F(OpenChapterTest, LinesAreClampedAndUnknownChaptersOpenNothing) {
    const struct {
        int chapter, line;
        bool opens;
        int top;  // -1: the chapter's last page
    } cases[] = {
        {4, -5, true, 0}, {4, 1 << 30, true, -1}, {11, 40, true, -1}, {10, 7, true, 7},
        {0, 3, false, 0}, {21, 3, false, 0},      {-1, 0, false, 0},
    };
    for (const auto& c : cases) {
        OpenChapter(11, 0);
        const long before = WipeFramesPresented();
        EXPECT_EQ(OpenChapter(c.chapter, c.line), c.opens) << c.chapter;
        EXPECT_EQ(WipeFramesPresented(), before + (c.opens ? kWipeFrames : 0)) << c.chapter;
        const int top = c.opens ? (c.top < 0 ? MaxTopLine() : c.top) : 0;
        EXPECT_EQ(chapterView.topLine, top) << c.chapter << " at " << c.line;
        Frame();
    }
}

TEST_F(OpenChapterTest, RulesAndHelpOpenAsTheirButtonsDo) {
    OpenChapter(kRulesChapter, 0);
    Frame();
    const ReaderPlace opened = CurrentPlace();
    EXPECT_TRUE(opened.selected.empty());
    // By hand, from the same start.
    BuildStartUpState();
    WriteFixtureFont();
    Mouse(790, 590, false);
    Frame();
    Click(716, 75);
    EXPECT_EQ(CurrentPlace(), opened);
    ExpectTextAreaIsThePage();
}

TEST_F(OpenChapterTest, StartUpOpensTheEditorialWithoutWipes) {
    const long before = NullDisplayFramesPresented();
    BuildStartUpState();
    EXPECT_EQ(NullDisplayFramesPresented(), before);
    EXPECT_EQ(chapterSelected[11], 1);
    EXPECT_EQ(menuPage, 2);
    EXPECT_EQ(chapterView.topLine, 0);
}

}  // namespace
}  // namespace magtest
