/*
 * Holds the control panel's state, changes it from mouse and keyboard input, and draws it. Clicks
 * are judged against one snapshot per frame, and clickConsumed lets a press act once;
 * HandleMenuClicks swallows whatever is left, so HandleButtons has to run before it. Mouse and
 * keys meet in PressButton and PressMenuRow, which change the lit buttons at once but leave
 * chapter openings in panelRequest for the caller. DrawButtons resets the pointer highlight that
 * DrawMenu may raise again, so the buttons are drawn first.
 */
#include "magazine/buttons.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "content/assets.h"
#include "content/credits.h"
#include "content/program_state.h"
#include "content/integer_block.h"
#include "display/input.h"
#include "display/runtime.h"
#include "magazine/page.h"
#include "magazine/pointer.h"
#include "magazine/skins.h"
#include "music/module_player.h"

MouseSnapshot mouseSnapshot = {};
Button buttonTable[kButtonCount + 1];
int menuPage = 2;
int chapterAvailable[kChapterCount + 1];
int chapterSelected[kPageSwitchEntry + 1];
std::string menuTitle;
std::string menuLabels[kChapterCount + 1];
std::string statusTexts[5];
int tickerIndex = 1;
int tickerPosition = 1;
double tickerShift = 0;
PanelRequest panelRequest = {};
int panelFocus = 0;
int chapterOnScreen = 0;

namespace {
// The central panel: everything the menu and the ticker draw is clipped to it.
constexpr int kTickerWidth = 58;  // characters drawn per frame

// Indexed by page, column and row. A 0 marks the page-switch row, and chapters 10 and 12 are
// absent because buttons open them.
constexpr int kMenuChapters[2][2][5] = {
    {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 0}},
    {{11, 13, 14, 15, 16}, {17, 18, 19, 20, 0}},
};

constexpr const char* kMenuLabelTexts[kChapterCount + 1] = {
    "",
    "> Monthly Chart",
    "> Monthly Overview",
    "> Group Of The Month",
    "> Group Release Stats",
    "> Yearly Stats",
    "> Yearly Overview",
    "> Group Of The Year",
    "> Alltime Stats",
    "> Alltime Overview",
    "Help",
    "> This Issues Editorial",
    "Rules",
    "> Credits For The Charts",
    "> Letters To The Editor",
    "> This Issues Music",
    "> Interview with you?",
    "> No Good Games for Xmas09?",
    "> Interview with you?",
    "> New ISO/DOX rules Status!",
    "> Article here",
};

constexpr int kColumnX[2] = {148, 402};

// Strictly inside: x < px < x + w and y < py < y + h.
bool InsideRect(const ButtonRect& r, int px, int py) {
    return r.x < px && px < r.x + r.w && r.y < py && py < r.y + r.h;
}

// Rectangle of button k (1..10) on the active skin.
const ButtonRect& ButtonRectangle(int k) { return buttonTable[k].rect[SkinSlot(activeSkin)]; }

// A click: the left button is down in the snapshot and no handler has taken the press yet.
bool ClickPending() { return mouseSnapshot.button == 1 && mouseSnapshot.clickConsumed == 0; }

}  // namespace

// Out-of-range arguments give the same 0 as the page-switch row. Available rejects 0, so callers
// can pass the result straight on.
int MenuChapter(int page, int column, int row) {
    if (page < 1 || page > 2 || column < 0 || column > 1 || row < 0 || row > 4) return 0;
    return kMenuChapters[page - 1][column][row];
}

namespace {

// The menu page with a row for `chapter`, 0 for none.
int MenuPageOf(int chapter) {
    if (chapter == 0) return 0;  // the page-switch rows
    for (int page = 1; page <= 2; ++page)
        for (int column = 0; column < 2; ++column)
            for (int row = 0; row < 5; ++row)
                if (MenuChapter(page, column, row) == chapter) return page;
    return 0;
}

// Asks the loop to open `chapter` at its first line.
void RequestChapter(int chapter) {
    panelRequest.chapter = chapter;
    panelRequest.line = 0;
}

// Rules or Help for their chapters, 0 for every other.
int ButtonOfChapter(int chapter) {
    if (chapter == kRulesChapter) return kButtonRules;
    if (chapter == kHelpChapter) return kButtonHelp;
    return 0;
}

// The strict comparisons leave a dead line between rows: row 0 takes y 61 to 71, row 1 takes 73 to
// 83, and y 72 hits neither.
bool InClickZone(int column, int row, int px, int py) {
    const bool inX = column == 0 ? (146 < px && px < 391) : (400 < px && px < 645);
    if (column == 1 && row == 4) return inX && 104 < py && py < 120;  // the page-switch row reaches up
    return inX && 60 + 12 * row < py && py < 72 + 12 * row;
}

// Vertically tighter than the click zone: row 0 lights up for y 62 to 70 but already takes a click
// at 61 or 71.
bool InHoverZone(int column, int row, int px, int py) {
    const int x = kColumnX[column];
    return x < px && px < x + 245 && 61 + 12 * row < py && py < 71 + 12 * row;
}

// The range test comes first because it guards the array index; it also turns away the 0 of the
// page-switch row.
bool Available(int chapter) { return chapter >= 1 && chapter <= kChapterCount && chapterAvailable[chapter] == 1; }

// Focus numbers: menu rows 1..10 (the left column's five, the right column's four, the page-switch
// row), then the buttons 11..20.
constexpr int kFocusFirstButton = 11;
constexpr int kFocusCount = 20;
int FocusOfMenuRow(int column, int row) { return column == 0 ? 1 + row : 6 + row; }
int FocusOfButton(int k) { return kFocusFirstButton - 1 + k; }
int ButtonOfFocus(int focus) { return focus - kFocusFirstButton + 1; }
// The menu row of focus 1..10.
void MenuRowOfFocus(int focus, int* column, int* row) {
    *column = focus <= 5 ? 0 : 1;
    *row = focus <= 5 ? focus - 1 : focus - 6;
}

// A lit button other than Mute does nothing, whether clicked or pressed from the keyboard.
bool Pressable(int k) { return k == kButtonMute || buttonTable[k].active == 0; }

// A keyboard focus overrides the pointer completely. Without one, a press that has been taken
// suppresses the hover until the button is released.
bool MenuRowHovered(int column, int row) {
    if (panelFocus != 0) return panelFocus == FocusOfMenuRow(column, row);
    return mouseSnapshot.clickConsumed == 0 && InHoverZone(column, row, mouseSnapshot.x, mouseSnapshot.y);
}

// Works like a set of radio buttons: the whole range goes dark, then k lights up. Mute lies
// outside both ranges used here, so it keeps its own state.
void ActivateInGroup(int first, int last, int k) {
    for (int b = first; b <= last; ++b) buttonTable[b].active = 0;
    buttonTable[k].active = 1;
}

void DrawMenuColumn(int column) {
    const int x = kColumnX[column];
    const int rows = column == 0 ? 5 : 4;
    for (int i = 0; i < rows; ++i) {
        const int c = MenuChapter(menuPage, column, i);
        if (Available(c))
            DrawText(FrameCanvas(), menuLabels[c], x, 60 + 12 * i, kPanelLeft, kPanelRight, kPanelTop, kPanelBottom, 1,
                     2);
    }
    if (column == 1) {
        const char* label = menuPage == 1 ? "> Articles Menu" : "> Charts Menu";
        DrawText(FrameCanvas(), label, x, 108, kPanelLeft, kPanelRight, kPanelTop, kPanelBottom, 1, 1);
    }
    // All five rows get a box, even where an unavailable chapter left no label. Text is drawn
    // before the boxes, which are blended over it.
    for (int i = 0; i < 5; ++i) {
        if (MenuRowHovered(column, i)) {
            if (panelFocus == 0) SetPointerHighlight(2);
            BlendBox(FrameCanvas(), x, 61 + 12 * i, 245, 10, 125, 100, 100, 132);
        } else {
            BlendBox(FrameCanvas(), x, 61 + 12 * i, 245, 10, 60, 100, 100, 100);
        }
    }
    for (int i = 0; i < 5; ++i) {
        const int c = MenuChapter(menuPage, column, i);
        const int entry = c == 0 ? kPageSwitchEntry : c;
        if (chapterSelected[entry] == 1) BlendBox(FrameCanvas(), x, 60 + 12 * i, 245, 10, 90, 200, 100, 100);
    }
}
}  // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid. The
// list also holds chapters that are not available; a caller that cares must check
// chapterAvailable.
const std::vector<int>& MenuOrderChapters() {
    static const std::vector<int> order = [] {
        std::vector<int> o;
        for (const auto& page : kMenuChapters)
            for (const auto& column : page)
                for (int c : column)
                    if (c != 0) o.push_back(c);
        return o;
    }();
    return order;
}

void BuildStatusTexts() {
    for (int k = 1; k <= 4; ++k) {
        const TuneCredit& credit = kModuleCredits[k - 1];
        // The 65 leading blanks exceed the 58 characters drawn per frame, so a ticker reset to
        // position 1 starts empty and the text slides in from the right.
        statusTexts[k] = std::string(65, ' ') +
                         "F1 To select 'Grunge' skin    F2 To select 'Carbon' skin   Selected song: " + credit.title +
                         " composed by " + credit.composer + "....";
    }
    tickerIndex = 1;
    tickerPosition = 1;
    tickerShift = 0;
}

void SetUpMenu() {
    menuTitle = "THE VARNHOLTQUILLMERE ISSUE 40";
    for (int c = 0; c <= kChapterCount; ++c) {
        menuLabels[c] = kMenuLabelTexts[c];
        // Chapters 17 to 20 have labels but start unavailable, so their rows stay blank and cannot
        // be clicked or reached with Tab.
        chapterAvailable[c] = (c >= 1 && c <= 16) ? 1 : 0;
    }
    ClearChapterSelection();  // the chapter opened at start-up selects its row
    menuPage = 2;
}

// The block is read strictly in sequence, skin by skin and button by button. Adding, dropping or
// reordering a read shifts every value after it.
void ReadButtonTable() {
    for (int s = 0; s < kSkinCount; ++s) {
        for (int k = 1; k <= kButtonCount; ++k) {
            ButtonRect& r = buttonTable[k].rect[s];
            r.x = ReadInteger();
            r.y = ReadInteger();
            r.w = ReadInteger();
            r.h = ReadInteger();
            // A skin with fewer than six values per button supplies rectangles only. Reading on
            // would eat the next button's x and y; active and glow are shared by the skins, so
            // they keep what was read before.
            if (kSkins[s].blockValuesPerButton < 6) continue;
            buttonTable[k].active = ReadInteger();
            buttonTable[k].glow = ReadInteger();
        }
    }
    buttonTable[0] = {};
    // The rest of the control panel's state starts afresh with the table.
    mouseSnapshot = {};
    panelRequest = {};
    activeSkin = 1;
}

bool MuteButtonActive() { return buttonTable[kButtonMute].active != 0; }

void TakeMouseSnapshot() {
    // The latch opens only when the button is up, so holding it down cannot trigger a second
    // action in later frames.
    if (MouseLeft() == 0 && mouseSnapshot.clickConsumed == 1) mouseSnapshot.clickConsumed = 0;
    // Limited before the comparison below, so movement beyond the edge does not count: going from
    // 795 to 800 stays 789 and leaves the keyboard focus alone.
    const int x = std::clamp(MouseX(), 1, 789);
    const int y = std::clamp(MouseY(), 1, 589);
    // Moving the mouse hands the highlight back to the pointer.
    if (x != mouseSnapshot.x || y != mouseSnapshot.y || MouseLeft() != 0) panelFocus = 0;
    // Stored only now, because the movement test above needs the position of the previous
    // snapshot.
    mouseSnapshot.x = x;
    mouseSnapshot.y = y;
    mouseSnapshot.button = MouseLeft();
}

void PressButton(int k) {
    // A lit Music button is refused here, so choosing the current song again does not restart it.
    if (k < 1 || k > kButtonCount || !Pressable(k)) return;
    if (k <= kButtonHelp) {
        ActivateInGroup(kButtonQuit, kButtonHelp, k);
        switch (k) {
        case kButtonQuit: quitRequested = 1; break;
        case kButtonCharts: menuPage = 1; break;
        case kButtonArticles: menuPage = 2; break;
        case kButtonRules: RequestChapter(kRulesChapter); break;
        case kButtonHelp: RequestChapter(kHelpChapter); break;
        }
    } else if (k == kButtonMute) {
        if (buttonTable[kButtonMute].active == 0) {
            ModuleStop();
            buttonTable[kButtonMute].active = 1;
        } else {
            ModulePlay();  // from the beginning of the module
            buttonTable[kButtonMute].active = 0;
        }
    } else {
        ActivateInGroup(kButtonMusic1, kButtonMusic4, k);
        // A newly chosen song is audible at once, so Mute must go dark, or its next press would
        // start the module instead of stopping it.
        buttonTable[kButtonMute].active = 0;
        tickerPosition = 1;
        // Maps the button to its module number: button 9 gives 9 - 7 + 1 = 3.
        tickerIndex = k - kButtonMusic1 + 1;
        PlayModule(tickerIndex);
    }
}

void HandleButtons() {
    // Comes before the hit tests because ButtonRectangle looks up the layout of the skin active at
    // that moment.
    HandleSkinKeys();
    const int px = mouseSnapshot.x;
    const int py = mouseSnapshot.y;
    for (int k = 1; k <= kButtonCount; ++k) {
        if (!ClickPending() || !InsideRect(ButtonRectangle(k), px, py) || !Pressable(k)) continue;
        // Taking the press ends ClickPending for the remaining buttons, so one click presses at
        // most one. A click on a lit button is not taken here and falls through to
        // HandleMenuClicks.
        mouseSnapshot.clickConsumed = 1;
        PressButton(k);
    }
    // Rules and Help keep the page buttons dark through their wipes.
    if (ButtonOfChapter(panelRequest.chapter) == 0) FollowMenuPage();
}

void PressMenuRow(int column, int row) {
    if (column == 1 && row == 4) {
        // Recorded rather than switched here. The expression swaps the pages: 1 gives 1 + 1 = 2,
        // and 2 gives 0 + 1 = 1.
        panelRequest.menuPage = menuPage % 2 + 1;
        return;
    }
    const int c = MenuChapter(menuPage, column, row);
    // A row already selected is ignored, so clicking it again does not reopen the chapter at its
    // first line.
    if (!Available(c) || chapterSelected[c] != 0) return;
    // The selection shows at once, through the wipes.
    MarkChapterOpening(c);
    RequestChapter(c);
}

void HandleMenuClicks() {
    if (mouseSnapshot.button == 0 || mouseSnapshot.clickConsumed == 1) return;
    // Every press ends here, wherever it lands, so one press triggers at most one action.
    mouseSnapshot.clickConsumed = 1;
    const int px = mouseSnapshot.x;
    const int py = mouseSnapshot.y;
    for (int column = 0; column < 2; ++column) {
        const int rows = column == 0 ? 5 : 4;
        for (int i = 0; i < rows; ++i)
            if (InClickZone(column, i, px, py)) PressMenuRow(column, i);
    }
    // y 105..107 in the right column both opens its row and switches; the old page shows
    // through the wipes.
    if (InClickZone(1, 4, px, py)) PressMenuRow(1, 4);
}

// Expects a focus from 1 to 20. Lit buttons are skipped, apart from Mute, which stays reachable so
// that it can be switched off.
bool FocusReachable(int focus) {
    if (focus >= kFocusFirstButton) return Pressable(ButtonOfFocus(focus));
    if (focus == FocusOfMenuRow(1, 4)) return true;  // the page-switch row
    int column = 0, row = 0;
    MenuRowOfFocus(focus, &column, &row);
    return Available(MenuChapter(menuPage, column, row));
}

// Wraps at both ends: from no focus, Tab tries 1, while Shift+Tab gives -1 and wraps to 20. The
// page-switch row is always reachable, so a full round finds a target.
void MoveFocus(int step) {
    int f = panelFocus;
    for (int tries = 0; tries < kFocusCount; ++tries) {
        f = f + step;
        if (f > kFocusCount) f = 1;
        if (f < 1) f = kFocusCount;
        if (FocusReachable(f)) {
            panelFocus = f;
            return;
        }
    }
}

void PressFocused() {
    if (panelFocus >= kFocusFirstButton) {
        PressButton(ButtonOfFocus(panelFocus));
    } else if (panelFocus >= 1) {
        int column = 0, row = 0;
        MenuRowOfFocus(panelFocus, &column, &row);
        PressMenuRow(column, row);
    }
    // The menu page or the lit buttons may have changed under the focus.
    if (panelFocus != 0 && !FocusReachable(panelFocus)) MoveFocus(1);
}

void HandlePanelKeys() {
    for (const InputEvent& e : InputEvents()) {
        if (e.type != InputEvent::Type::KeyDown) continue;
        const bool plain = (e.modifiers & (kModCtrl | kModAlt)) == 0;
        // Handled before the repeat test, so holding Tab keeps moving the highlight, while the
        // keys below act once per press.
        if (e.key == kKeyTab && plain) {
            MoveFocus((e.modifiers & kModShift) ? -1 : 1);
            continue;
        }
        if (e.repeat || !plain) continue;  // Alt+Enter belongs to the window
        if (e.key == kKeyReturn || e.key == kKeySpace) PressFocused();
        if (e.key == kKeyLetterA + ('M' - 'A')) PressButton(kButtonMute);
        if (e.key == kKeyLetterA + ('R' - 'A')) PressButton(kButtonRules);
        if (e.key == kKeyLetterA + ('H' - 'A')) PressButton(kButtonHelp);
        // Digit 3 becomes kButtonMusic1 + 2, which is button 9.
        if (e.key >= kKeyDigit0 + 1 && e.key <= kKeyDigit0 + 4) PressButton(kButtonMusic1 + e.key - kKeyDigit0 - 1);
    }
    if (ButtonOfChapter(panelRequest.chapter) == 0) FollowMenuPage();
}

// Sets the fields directly instead of calling PressButton, which would also start the module. A
// number outside 1 to 4 changes nothing.
void SetPanelMusic(int module, bool muted) {
    if (module < 1 || module > 4) return;
    ActivateInGroup(kButtonMusic1, kButtonMusic4, kButtonMusic1 + module - 1);
    buttonTable[kButtonMute].active = muted ? 1 : 0;
    tickerIndex = module;
    tickerPosition = 1;
}

// The early return for Rules and Help leaves chapterSelected untouched; MarkChapterOpened clears
// it later. An unavailable chapter still clears the old selection but selects no row.
void MarkChapterOpening(int chapter) {
    const int button = ButtonOfChapter(chapter);
    if (button != 0) {
        ActivateInGroup(kButtonQuit, kButtonHelp, button);
        return;
    }
    ClearChapterSelection();
    buttonTable[kButtonRules].active = 0;
    buttonTable[kButtonHelp].active = 0;
    if (!Available(chapter)) return;
    chapterSelected[chapter] = 1;
    const int page = MenuPageOf(chapter);
    // Opening chapter 8 while the Articles page is up, for example, brings the Charts page forward
    // so that the selected row is visible.
    if (page != 0 && page != menuPage) ShowMenuPage(page);
}

void MarkChapterOpened(int chapter) {
    chapterOnScreen = chapter;
    if (ButtonOfChapter(chapter) == 0) return;
    // Rules and Help have no menu entry: the old selection showed until the new page did.
    ClearChapterSelection();
    FollowMenuPage();
}

void ClearChapterSelection() { std::fill(std::begin(chapterSelected), std::end(chapterSelected), 0); }

// Only lights a button and never darkens the other, so whoever changes menuPage must clear the old
// one first, as ActivateInGroup and ShowMenuPage do.
void FollowMenuPage() {
    // Also after Quit, Rules or Help cleared the page buttons.
    if (menuPage == 1) buttonTable[kButtonCharts].active = 1;
    if (menuPage == 2) buttonTable[kButtonArticles].active = 1;
}

void ShowMenuPage(int page) {
    // Both page buttons stay dark for this frame; the next HandleButtons lights the new one.
    buttonTable[kButtonCharts].active = 0;
    buttonTable[kButtonArticles].active = 0;
    menuPage = page;
}

void DrawButtons() {
    SetPointerHighlight(1);
    const Skin& skin = SkinOf(activeSkin);
    for (int k = 1; k <= kButtonCount; ++k) {
        Button& b = buttonTable[k];
        const ButtonRect& r = ButtonRectangle(k);
        // Fading runs for lit buttons too. A full glow of 125 loses 3 per frame and is gone after
        // 42 frames.
        if (b.glow > 0) b.glow = std::max(b.glow - 3, 0);
        if (b.active == 0) {
            BlendBox(FrameCanvas(), r.x, r.y, r.w, r.h, b.glow, skin.buttonGlow.red, skin.buttonGlow.green,
                     skin.buttonGlow.blue);
            const bool hovered =
                panelFocus != 0 ? panelFocus == FocusOfButton(k) : InsideRect(r, mouseSnapshot.x, mouseSnapshot.y);
            if (hovered) {
                if (panelFocus == 0) SetPointerHighlight(2);
                // Added after the box is drawn, so it shows one frame later. Hovering gains a net
                // 7 per frame: 0, 10, 17, 24, up to the limit of 125. A held press that has been
                // taken stops the gain.
                if (mouseSnapshot.clickConsumed == 0 || panelFocus != 0) b.glow += 10;
                if (b.glow > 125) b.glow = 125;
            }
        } else {
            BlendBox(FrameCanvas(), r.x, r.y, r.w, r.h, skin.activeAlpha, skin.activeButton.red,
                     skin.activeButton.green, skin.activeButton.blue);
        }
        // A lit Mute can be pressed again, so the keyboard's highlight shows on it too.
        if (b.active != 0 && panelFocus == FocusOfButton(k))
            BlendBox(FrameCanvas(), r.x, r.y, r.w, r.h, 60, skin.buttonGlow.red, skin.buttonGlow.green,
                     skin.buttonGlow.blue);
    }
}

void DrawMenu() {
    // Centres the title on x 404 at nine pixels per character: 30 characters start at 404 - 135 =
    // 269.
    const int titleX = Nearest(404 - 9.0 * static_cast<double>(menuTitle.size()) / 2);
    DrawText(FrameCanvas(), menuTitle, titleX, 42, kPanelLeft, kPanelRight, kPanelTop, kPanelBottom, 1, 25);
    DrawMenuColumn(0);
    DrawMenuColumn(1);
    DrawRule(FrameCanvas(), 57, 144, 507, 8);
    DrawRule(FrameCanvas(), 122, 144, 507, 8);
}

void DrawStatusTicker() {
    const int index = std::clamp(tickerIndex, 1, 4);
    const std::string_view text = statusTexts[index];
    // substr throws when the start lies past the end, so a stale position is put back to 1 first.
    // Near the end it returns fewer than 58 characters, and the panel empties before the text
    // starts over.
    if (tickerPosition < 1 || tickerPosition > static_cast<int>(text.size())) tickerPosition = 1;
    const std::string_view s = text.substr(static_cast<std::size_t>(tickerPosition - 1), kTickerWidth);
    const int y = SkinOf(activeSkin).tickerY;
    DrawText(FrameCanvas(), s, kPanelLeft - static_cast<int>(std::floor(tickerShift)), y, kPanelLeft, kPanelRight,
             kPanelTop, kPanelBottom, 2, 2);
    tickerShift += 1;
    // One character is nine pixels wide. At 10 the position advances and the shift drops to 1,
    // which continues the one-pixel steps without a jump, since shift 9 looked the same as shift 0
    // of the next character.
    if (tickerShift > 9) {
        tickerPosition += 1;
        if (tickerPosition > static_cast<int>(text.size())) tickerPosition = 1;
        tickerShift -= 9;
    }
}
