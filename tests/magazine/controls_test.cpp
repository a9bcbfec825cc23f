// Buttons, the menu and its page switch, the click latch, the status ticker and the pointer,
// driven frame by frame as the magazine loop drives them.
#include <algorithm>

#include "content/assets.h"
#include "content/content_table.h"
#include "content/credits.h"
#include "content/integer_block.h"
#include "magazine_fixture.h"
#include "music/module_player.h"
#include "music/note_table.h"
#include "music/virtual_output.h"

namespace magtest {
namespace {

struct Point {
    int x, y;
};
// Centres of the Grunge rectangles of buttons 1..10.
constexpr Point kGrungeCentre[11] = {{0, 0},    {79, 50},  {79, 75},   {79, 100},  {716, 75}, {716, 100},
                                     {716, 50}, {37, 142}, {101, 142}, {693, 142}, {757, 142}};

// What identifies a loaded chapter: its length and its first lines.
struct Fingerprint {
    int lineCount;
    std::string start;
    bool operator==(const Fingerprint&) const = default;
};
Fingerprint CurrentChapter() {
    std::string s;
    for (int l = 0; l < 3; ++l) s.append(reinterpret_cast<const char*>(chapterView.chars[l]), kViewColumns);
    return {chapterView.lineCount, s};
}
Fingerprint ChapterOf(int c) {
    LoadChapter(c);
    return CurrentChapter();
}

class ControlsTest : public MagazineTest {
protected:
    void SetUp() override {
        MagazineTest::SetUp();
        LoadChapter(11);
    }

    // Press at p and keep holding for `frames` frames (the first one only takes the snapshot).
    static void Press(Point p, int frames = 2) {
        Mouse(p.x, p.y, true);
        Frames(frames);
    }
    static void Release(int frames = 1) {
        InputMouseButton(false);
        Frames(frames);
    }
    static void Click(Point p) {
        Press(p);
        Release();
    }
    static long Presented() { return WipeFramesPresented(); }
    static bool Active(int k) { return buttonTable[k].active != 0; }
};

constexpr int kWipeFrames = 150;  // WipeOut and WipeIn, 75 each

TEST_F(ControlsTest, StartUpState) {
    EXPECT_EQ(menuPage, 2);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(Active(k), k == kButtonArticles || k == kButtonMusic1) << "button " << k;
    for (int c = 1; c <= 21; ++c) EXPECT_EQ(chapterSelected[c], c == 11 ? 1 : 0) << c;
    for (int c = 1; c <= 20; ++c) EXPECT_EQ(chapterAvailable[c], c <= 16 ? 1 : 0) << c;
    EXPECT_EQ(buttonTable[kButtonMusic2].rect[1].x, 79);
    EXPECT_EQ(buttonTable[kButtonMusic4].rect[0].w, 57);
    EXPECT_EQ(IntegerBlockReadCount(), kIntegerBlockSize);
}

TEST_F(ControlsTest, StartUpOperationsPutTheStateBack) {
    menuPage = 1;
    chapterSelected[3] = 1;
    buttonTable[kButtonMute].active = 1;
    buttonTable[kButtonCharts].glow = 90;
    tickerIndex = 4;
    tickerPosition = 77;
    tickerShift = 5;
    SetPointerHighlight(2);
    activeSkin = 2;
    scrollbarGlow = 60;
    scrollbarDragging = 1;
    wheelCurrent = 9;
    mouseSnapshot = {300, 300, 1, 1};
    panelRequest = {4, 1270, 1};

    BuildStartUpState();

    EXPECT_EQ(menuPage, 2);
    EXPECT_EQ(chapterSelected[3], 0);
    EXPECT_EQ(chapterSelected[11], 1);
    EXPECT_FALSE(MuteButtonActive());
    EXPECT_EQ(buttonTable[kButtonCharts].glow, 0);
    EXPECT_EQ(tickerIndex, 1);
    EXPECT_EQ(tickerPosition, 1);
    EXPECT_EQ(tickerShift, 0);
    EXPECT_EQ(PointerHighlight(), 1);
    EXPECT_EQ(activeSkin, 1);
    EXPECT_EQ(scrollbarGlow, 0);
    EXPECT_EQ(scrollbarDragging, 0);
    EXPECT_EQ(wheelPrevious, 0);
    EXPECT_EQ(wheelCurrent, 0);
    EXPECT_EQ(mouseSnapshot.button, 0);
    EXPECT_EQ(mouseSnapshot.clickConsumed, 0);
    EXPECT_EQ(panelRequest.chapter, 0);
    EXPECT_EQ(panelRequest.line, 0);
    EXPECT_EQ(panelRequest.menuPage, 0);
}

TEST_F(ControlsTest, SnapshotClampsThePointer) {
    const struct {
        int x, y, ex, ey;
    } cases[] = {{0, 0, 1, 1}, {799, 599, 789, 589}, {400, 300, 400, 300}, {65535, 65535, 789, 589}};
    for (const auto& c : cases) {
        InputMouseMove(c.x, c.y);
        TakeMouseSnapshot();
        EXPECT_EQ(mouseSnapshot.x, c.ex);
        EXPECT_EQ(mouseSnapshot.y, c.ey);
    }
}

TEST_F(ControlsTest, HelpHeldOpensChapterTenOnce) {
    const Fingerprint help = ChapterOf(10);
    LoadChapter(11);
    Press(kGrungeCentre[kButtonHelp], 12);
    EXPECT_EQ(Presented(), kWipeFrames);
    EXPECT_EQ(CurrentChapter(), help);
    EXPECT_TRUE(Active(kButtonHelp));
    EXPECT_TRUE(Active(kButtonArticles));  // the page button follows the menu page again
    EXPECT_EQ(std::count(chapterSelected, chapterSelected + 22, 1), 0);

    // Help is active now: a new press does nothing.
    Release(2);
    Press(kGrungeCentre[kButtonHelp], 4);
    EXPECT_EQ(Presented(), kWipeFrames);
}

TEST_F(ControlsTest, RulesOpensChapterTwelveAndClearsTheSelectionAfterTheWipe) {
    const Fingerprint rules = ChapterOf(12);
    LoadChapter(11);
    Click(kGrungeCentre[kButtonRules]);
    EXPECT_EQ(CurrentChapter(), rules);
    EXPECT_TRUE(Active(kButtonRules));
    EXPECT_EQ(chapterSelected[11], 0);
    // The editorial is clickable again from the menu (page 2, left row 0).
    Click({200, 66});
    EXPECT_EQ(Presented(), 2 * kWipeFrames);
    EXPECT_EQ(chapterSelected[11], 1);
    EXPECT_FALSE(Active(kButtonRules));
}

TEST_F(ControlsTest, PressOnEmptySpaceConsumesIt) {
    Press({400, 300});
    // Still holding, the pointer moves onto Charts: no click, and no glow rises.
    Mouse(kGrungeCentre[kButtonCharts].x, kGrungeCentre[kButtonCharts].y, true);
    Frames(6);
    EXPECT_EQ(menuPage, 2);
    EXPECT_FALSE(Active(kButtonCharts));
    EXPECT_EQ(buttonTable[kButtonCharts].glow, 0);
    // Released over it, the glow rises by 7 a frame (+10, then −3 in the next frame).
    Release(1);
    Frames(2);
    EXPECT_EQ(buttonTable[kButtonCharts].glow, 17);
    Press(kGrungeCentre[kButtonCharts]);
    EXPECT_EQ(menuPage, 1);
    EXPECT_TRUE(Active(kButtonCharts));
    EXPECT_FALSE(Active(kButtonArticles));
}

TEST_F(ControlsTest, ClicksThatDoNothing) {
    // An active button, the selected entry, an unavailable entry: consumed, nothing changes.
    const Point points[] = {kGrungeCentre[kButtonArticles], kGrungeCentre[kButtonMusic1], {200, 66}, {450, 66}};
    for (Point p : points) {
        Click(p);
        EXPECT_EQ(Presented(), 0) << p.x << "," << p.y;
        EXPECT_EQ(menuPage, 2);
        EXPECT_EQ(chapterSelected[11], 1);
        EXPECT_EQ(tickerIndex, 1);
    }
}

TEST_F(ControlsTest, GlowRisesUnderThePointerAndDecays) {
    Mouse(kGrungeCentre[kButtonQuit].x, kGrungeCentre[kButtonQuit].y, false);
    Frames(40);
    EXPECT_EQ(buttonTable[kButtonQuit].glow, 125);
    Mouse(400, 300, false);
    Frames(2);
    EXPECT_EQ(buttonTable[kButtonQuit].glow, 122);
    Frames(50);
    EXPECT_EQ(buttonTable[kButtonQuit].glow, 0);
}

TEST_F(ControlsTest, MuteTogglesAndMusicUnmutes) {
    UseVirtualAudioForModules();
    PlayModule(1);
    const bool music = ModuleChannels() > 0;
    if (music) AdvanceVirtualClock(3.0);

    Click(kGrungeCentre[kButtonMute]);
    EXPECT_TRUE(MuteButtonActive());
    if (music) {
        EXPECT_EQ(ModuleNoteAt(0), 0) << "nothing plays";
    }
    Click(kGrungeCentre[kButtonMute]);
    EXPECT_FALSE(MuteButtonActive());
    if (music) {
        // The module plays again from its beginning: the notes heard are those of its first rows.
        const Blob blob = ModuleImage(1);
        NoteTable table;
        ASSERT_TRUE(ReadNoteTable(blob.data, static_cast<std::int32_t>(blob.size), &table));
        bool atTheTop = false;
        for (int row = 0; row <= 1; ++row) {
            bool same = true;
            for (int ch = 0; ch < 4; ++ch) same = same && ModuleNoteAt(ch) == NoteTableEntry(table, 0, row, ch);
            atTheTop = atTheTop || same;
        }
        EXPECT_TRUE(atTheTop) << "the module plays again from its beginning";
    }

    // Music 3 while muted un-mutes, plays module 3 and restarts the ticker, keeping its shift.
    Click(kGrungeCentre[kButtonMute]);
    Mouse(kGrungeCentre[kButtonMusic3].x, kGrungeCentre[kButtonMusic3].y, true);
    Frame();
    tickerPosition = 40;
    const double shift = tickerShift;
    HandleButtons();
    EXPECT_FALSE(MuteButtonActive());
    EXPECT_TRUE(Active(kButtonMusic3));
    EXPECT_FALSE(Active(kButtonMusic1));
    EXPECT_EQ(tickerIndex, 3);
    EXPECT_EQ(tickerPosition, 1);
    EXPECT_EQ(tickerShift, shift);
    if (music) {
        EXPECT_GT(ModuleChannels(), 0);
    }
    ModuleStop();
    ModuleFree();
}

TEST_F(ControlsTest, ArticlesMenuRowSwitchesThePage) {
    Click(kGrungeCentre[kButtonCharts]);
    ASSERT_EQ(menuPage, 1);
    Mouse(450, 112, true);
    Frame();
    HandleButtons();
    HandleMenuClicks();
    CarryOutPanelRequest();
    EXPECT_EQ(menuPage, 2);
    EXPECT_FALSE(Active(kButtonCharts));
    EXPECT_FALSE(Active(kButtonArticles));
    HandleButtons();  // the next frame
    EXPECT_TRUE(Active(kButtonArticles));
    EXPECT_EQ(Presented(), 0);
    // And back with "> Charts Menu".
    Release();
    Click({450, 112});
    EXPECT_EQ(menuPage, 1);
    EXPECT_TRUE(Active(kButtonCharts));
}

TEST_F(ControlsTest, OverlapRowOpensChapterNineAndSwitches) {
    const Fingerprint nine = ChapterOf(9);
    LoadChapter(11);
    Click(kGrungeCentre[kButtonCharts]);
    Click({450, 106});
    EXPECT_EQ(Presented(), kWipeFrames);
    EXPECT_EQ(CurrentChapter(), nine);
    EXPECT_EQ(chapterSelected[9], 1);
    EXPECT_EQ(chapterSelected[11], 0);
    EXPECT_EQ(menuPage, 2);
    EXPECT_TRUE(Active(kButtonArticles));
    // At y 104 neither zone is hit; at 108 only the switch.
    Click({450, 104});
    EXPECT_EQ(menuPage, 2);
    Click({450, 108});
    EXPECT_EQ(menuPage, 1);
    EXPECT_EQ(Presented(), kWipeFrames);
}

TEST_F(ControlsTest, MenuRowsOpenTheirChapters) {
    const struct {
        int page;
        Point p;
        int chapter;
    } cases[] = {{1, {200, 66}, 1}, {1, {390, 114}, 5}, {1, {644, 78}, 7}, {2, {147, 102}, 15}};
    for (const auto& c : cases) {
        const Fingerprint expected = ChapterOf(c.chapter);
        LoadChapter(11);
        if (menuPage != c.page) Click(kGrungeCentre[c.page == 1 ? kButtonCharts : kButtonArticles]);
        const long before = Presented();
        Click(c.p);
        EXPECT_EQ(Presented(), before + kWipeFrames) << "chapter " << c.chapter;
        EXPECT_EQ(CurrentChapter(), expected) << "chapter " << c.chapter;
        EXPECT_EQ(chapterSelected[c.chapter], 1);
    }
}

// The panel as each wipe frame was drawn with it.
struct PanelSeen {
    int menuPage;
    bool charts, articles, help;
    int selected;  // the one selected chapter, 0 for none
    bool operator==(const PanelSeen&) const = default;
};
PanelSeen CurrentPanel() {
    int selected = 0;
    for (int c = 1; c <= kChapterCount; ++c)
        if (chapterSelected[c] == 1) selected = c;
    return {menuPage, buttonTable[kButtonCharts].active != 0, buttonTable[kButtonArticles].active != 0,
            buttonTable[kButtonHelp].active != 0, selected};
}
std::vector<PanelSeen> panelDuringWipes;
void RecordPanel(long) { panelDuringWipes.push_back(CurrentPanel()); }

TEST_F(ControlsTest, HandlersOnlyAskAndTheLoopRunsTheWipes) {
    const struct {
        bool chartsPage;  // start on the Charts page of the menu
        Point p;
        int chapter;
        PanelSeen during, after;
    } cases[] = {
        // Help: the old selection and dark page buttons through the wipes.
        {false, kGrungeCentre[kButtonHelp], 10, {2, false, false, true, 11}, {2, false, true, true, 0}},
        // The row that also switches the page: the old page through the wipes, then the new one
        // with both page buttons dark until the next frame.
        {true, {450, 106}, 9, {1, true, false, false, 9}, {2, false, false, false, 9}},
    };
    for (const auto& c : cases) {
        const Fingerprint expected = ChapterOf(c.chapter);
        LoadChapter(11);
        Release();
        if (c.chartsPage) Click(kGrungeCentre[kButtonCharts]);
        const long before = Presented();
        Mouse(c.p.x, c.p.y, true);
        Frame();  // the snapshot now holds the press
        HandleButtons();
        HandleMenuClicks();
        EXPECT_EQ(Presented(), before) << "chapter " << c.chapter;
        EXPECT_EQ(panelRequest.chapter, c.chapter);

        panelDuringWipes.clear();
        SetNullDisplayPumpHook(RecordPanel);
        CarryOutPanelRequest();
        SetNullDisplayPumpHook(nullptr);
        EXPECT_EQ(Presented(), before + kWipeFrames);
        EXPECT_EQ(std::count(panelDuringWipes.begin(), panelDuringWipes.end(), c.during), kWipeFrames)
            << "chapter " << c.chapter;
        EXPECT_EQ(CurrentPanel(), c.after) << "chapter " << c.chapter;
        EXPECT_EQ(CurrentChapter(), expected);
        EXPECT_EQ(panelRequest.chapter, 0);
    }
}

TEST_F(ControlsTest, QuitRequestsTheEnd) {
    Click(kGrungeCentre[kButtonQuit]);
    EXPECT_EQ(quitRequested, 1);
    EXPECT_TRUE(Active(kButtonQuit));
}

TEST_F(ControlsTest, StatusTextsAndTickerWrap) {
    const std::string head =
        std::string(65, ' ') + "F1 To select 'Grunge' skin    F2 To select 'Carbon' skin   Selected song: ";
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(statusTexts[k],
                  head + kModuleCredits[k - 1].title + " composed by " + kModuleCredits[k - 1].composer + "....");

    // Shifts 0..9 at position 1, then one character on every ninth frame.
    for (int f = 0; f < 10; ++f) DrawStatusTicker();
    EXPECT_EQ(tickerPosition, 2);
    EXPECT_EQ(tickerShift, 1);
    for (int f = 0; f < 9; ++f) DrawStatusTicker();
    EXPECT_EQ(tickerPosition, 3);

    const int length = static_cast<int>(statusTexts[1].size());
    tickerPosition = length;
    tickerShift = 9;
    DrawStatusTicker();
    EXPECT_EQ(tickerPosition, 1);
    EXPECT_EQ(tickerShift, 1);
}

TEST_F(ControlsTest, TickerTextIsClippedToThePanel) {
    tickerPosition = 66;  // "F1 To select ..." from the first column
    for (int skin : {1, 2}) {
        activeSkin = skin;
        tickerShift = 4;
        FillFrame(kBackground);
        DrawStatusTicker();
        const int y = skin == 1 ? 123 : 124;
        int inPanel = 0, outside = 0;
        for (int py = 0; py < 600; ++py)
            for (int px = 0; px < 800; ++px) {
                const bool changed = Pixel(px, py) != kBackground;
                if (px >= 146 && px <= 649 && py >= y && py <= y + 11) inPanel += changed;
                else outside += changed;
            }
        EXPECT_GT(inPanel, 0);
        EXPECT_EQ(outside, 0);
        // 'F' starts at 146 - 4 and is cut at the panel's left edge.
        EXPECT_EQ(Pixel(145, y + 5), kBackground);
    }
}

TEST_F(ControlsTest, MenuDrawsTitleLabelsAndBoxes) {
    FillFrame(0);
    DrawMenu();
    // The title is centred at x 269 ('T' from the first column of its cell).
    int titleLeft = 800;
    for (int x = 146; x < 400; ++x)
        for (int y = 42; y < 54; ++y)
            if (((Pixel(x, y) >> 8) & 0xFF) == 25) titleLeft = std::min(titleLeft, x);
    EXPECT_EQ(titleLeft, 269);
    // An idle row box: alpha 60 of grey 100 over black gives 23 in every channel.
    EXPECT_EQ(Pixel(393, 73), 0x171717u);
    EXPECT_EQ(Pixel(394, 73), 0u);
    // The selected editorial (page 2, left row 0) carries the red tint on top: row 60 has only it.
    EXPECT_EQ(Pixel(393, 60), 0x462323u);
    // Page 2, right rows 0..3 are unavailable: only the boxes, no label pixels.
    for (int y = 61; y <= 71; ++y) EXPECT_EQ(Pixel(450, y), 0x171717u) << y;
    // The rainbow rules span 144..651 on rows 56..58 and 121..123.
    EXPECT_NE(Pixel(144, 57), 0u);
    EXPECT_NE(Pixel(651, 122), 0u);
    EXPECT_EQ(Pixel(652, 57), 0u);
}

TEST_F(ControlsTest, HoveredRowIsHighlightedUnlessAPressIsHeld) {
    mouseSnapshot = {200, 78, 0, 0};  // page 2, left row 1
    FillFrame(0);
    SetPointerHighlight(1);
    DrawMenu();
    EXPECT_EQ(PointerHighlight(), 2);
    EXPECT_EQ(Pixel(300, 74), 0x303040u);  // (100, 100, 132) at alpha 125 over black

    mouseSnapshot.clickConsumed = 1;
    FillFrame(0);
    SetPointerHighlight(1);
    DrawMenu();
    EXPECT_EQ(PointerHighlight(), 1);
    EXPECT_EQ(Pixel(300, 74), 0x171717u);
}

class PointerTest : public ControlsTest {};

TEST_F(PointerTest, ImagesFollowTheShapeCodes) {
    const struct {
        int index;
        std::uint32_t normal, highlighted;
    } cases[] = {{0, 0x111133, 0x221100},
                 {12, 0x8888AA, 0xDDBB77},
                 {13, 0xCCCCEE, 0xFFEEAA},
                 {23, 0x555577, 0x995522},
                 {9, 0, 0},
                 {120, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(pointerImages[0][c.index], c.normal) << c.index;
        EXPECT_EQ(pointerImages[1][c.index], c.highlighted) << c.index;
    }
}

TEST_F(PointerTest, CornerPositionReachesTheLastPixelOnly) {
    FillFrame(kBackground);
    frameBuffer[kFramePixels] = 0xABCDEF;
    SetPointerHighlight(1);
    DrawPointer(789, 589);
    EXPECT_EQ(Pixel(799, 595), 0x111133u);  // the last column
    EXPECT_EQ(Pixel(795, 599), 0x111133u);  // the last row
    EXPECT_EQ(frameBuffer[kFramePixels], 0xABCDEFu);
    // Positions where the arrow would not fit draw nothing at all.
    for (Point p : {Point{790, 300}, Point{791, 300}, Point{300, 590}, Point{300, 591}, Point{0, 300}, Point{300, 0}}) {
        FillFrame(kBackground);
        DrawPointer(p.x, p.y);
        EXPECT_EQ(std::count(frameBuffer, frameBuffer + kFramePixels + 1, kBackground), kFramePixels + 1)
            << p.x << "," << p.y;
    }
}

TEST_F(PointerTest, GoldOverInactiveButtonsBlueOverActiveOnes) {
    const struct {
        Point p;
        std::uint32_t outline;
    } cases[] = {{kGrungeCentre[kButtonCharts], 0x221100},
                 {kGrungeCentre[kButtonArticles], 0x111133},
                 {kGrungeCentre[kButtonMute], 0x221100},
                 {{200, 66}, 0x221100},  // a menu row
                 {{400, 300}, 0x111133}};
    for (const auto& c : cases) {
        Mouse(c.p.x, c.p.y, false);
        Frames(2);
        EXPECT_EQ(Pixel(c.p.x, c.p.y), c.outline) << c.p.x << "," << c.p.y;
    }
}

TEST_F(PointerTest, HeldPressKeepsMenuRowsBlueButNotButtons) {
    Press({400, 300});
    Mouse(200, 66, true);
    Frames(2);
    EXPECT_EQ(Pixel(200, 66), 0x111133u);
    Mouse(kGrungeCentre[kButtonCharts].x, kGrungeCentre[kButtonCharts].y, true);
    Frames(2);
    EXPECT_EQ(Pixel(kGrungeCentre[kButtonCharts].x, kGrungeCentre[kButtonCharts].y), 0x221100u);
}

}  // namespace
}  // namespace magtest
