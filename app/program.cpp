#include "app/program.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/reader_state.h"

#include "content/assets.h"
#include "content/chapter_view.h"
#include "content/content_table.h"
#include "content/program_state.h"
#include "content/integer_block.h"
#include "display/display.h"
#include "display/frame.h"
#include "display/input.h"
#include "display/runtime.h"
#include "intro/intro.h"
#include "magazine/magazine.h"
#include "music/module_player.h"
#include "sid/sid_player.h"

namespace {
ProgramPhase phase = ProgramPhase::Ended;
std::string readerStatePath;  // empty: the run keeps no place
// The place read at start-up, opened when the magazine screen comes; none when unset or refused.
bool haveReaderPlace = false;
ReaderState readerPlace;

// The last top line a saved place may name, or -1 for a chapter the menu cannot open.
int SavedPlaceMaxTopLine(int chapter) {
    if (chapter < 1 || chapter > kChapterCount || chapterAvailable[chapter] != 1) return -1;
    return std::max(ChapterLineCount(chapter) - kPageRows, 0);
}

void ReadReaderPlace() {
    haveReaderPlace = false;
    if (readerStatePath.empty()) return;
    std::string why;
    bool missing = false;
    haveReaderPlace = ReadReaderState(readerStatePath, SavedPlaceMaxTopLine, &readerPlace, &why, &missing);
    // A file that is there but no state is said once; a missing one is only a first start.
    if (!haveReaderPlace && !missing)
        std::fprintf(stderr, "varnholtquillmere: ignoring the saved place: %s\n", why.c_str());
}

void WriteReaderPlace() {
    if (readerStatePath.empty()) return;
    const ReaderState place{chapterOnScreen, chapterView.topLine, activeSkin, tickerIndex, MuteButtonActive() ? 1 : 0};
    std::string why;
    if (!WriteReaderState(readerStatePath, place, &why))
        std::fprintf(stderr, "varnholtquillmere: the place was not kept: %s\n", why.c_str());
}
}  // namespace

void SetReaderStatePath(const std::string& path) { readerStatePath = path; }

void BuildStartUpState() {
    ResetProgramState();
    ResetIntegerBlock();
    BuildContentTable();
    BuildStatusTexts();
    BuildIntroTexts();
    SetUpMenu();
    InitSidPlayer();
    BuildSkinTables();
    BuildTextColours();
    BuildPointer();
    FillSpectrumRamps();
    ResetWheelReadings();
    ReadButtonTable();
    SetUpSpectrum();
    ResetMagazineScreen();
    ResetFind();
    OpenChapter(11, 0);  // the magazine opens on the editorial
}

namespace {
bool OpenDisplay() {
    // Neither Escape nor a close request may end the process from inside the event pump:
    // the phase loops notice them and leave through the shutdown below.
    DisplayAllowClose(0);
    DisplaySetup(0, "THE VARNHOLTQUILLMERE PREVIEW\rFULL SCREEN?", 0, 1);
    return DisplayOpen("CODED BY HALVERGOST :-)", kFrameWidth, kFrameHeight) != 0;
}

void WaitPhase() {
    while ((KeyDown(kKeyEscape) || MouseLeft() == 1) && !DisplayCloseRequested()) {
        ClearFrameBuffer();
        DisplayUpdate(frameBuffer);
    }
    ClearFrameBuffer();
    DisplayUpdate(frameBuffer);
}

// A wait that a close request cuts short, to within a hundredth of a second.
void WaitUnlessClosing(int ms) {
    for (int left = ms; left > 0 && !DisplayCloseRequested(); left -= 10) SleepMs(left < 10 ? left : 10);
}

void PrepareIntroPhase() {
    PlaceStars();
    WaitUnlessClosing(150);
    NoiseBands(10);
    NoiseBands(10);
    NoiseBands(2);
    SeedRandom(CurrentTime());
    scrollerPauseUntil = CurrentTime();
    const double r = Random01();
    currentTune = static_cast<int>(std::floor(r * 12)) + 1;
    if (currentTune < 1) currentTune = 1;
    if (currentTune > 12) currentTune = 12;
    if (!DisplayCloseRequested()) SelectSidTune(currentTune);  // no tune starts on the way out
}

void IntroPhase() {
    while (!KeyFreshlyPressed(kKeyEscape) && MouseLeft() == 0 && !DisplayCloseRequested()) {
        const double t0 = CurrentTime();
        for (int n = 1; n <= 12; ++n) {
            if (KeyFreshlyPressed(kKeyF1 + n - 1) && currentTune != n) {
                SelectSidTune(n);
                currentTune = n;
            }
        }
        DrawIntroFrame();
        DisplayUpdate(frameBuffer);
        IntroAfterPresent();
        SleepMs(1);
        frameStep = (CurrentTime() - t0) * 250;
        tickClock = tickClock + (CurrentTime() - t0) * 50;
    }
}

void ChangeToMagazine() {
    StopSidTune();
    const int bands[6] = {10, 10, 2, 10, 2, 2};
    for (int h : bands) NoiseBands(h);
    WaitUnlessClosing(10);
    if (haveReaderPlace) {
        // Where the reader left it: the chapter and line (no wipes before the first frame), the
        // skin, the song and Mute.
        activeSkin = readerPlace.skin;
        SetPanelMusic(readerPlace.module, readerPlace.muted != 0);
        OpenChapter(readerPlace.chapter, readerPlace.topLine);
        if (!DisplayCloseRequested() && readerPlace.muted == 0) PlayModule(readerPlace.module);
    } else if (!DisplayCloseRequested()) {
        PlayModule(1);
    }
    ClearFrameBuffer();
    BuildBackgrounds(0, 0, 799, 599, 0, 0);
}

void MagazinePhase() {
    while (quitRequested == 0 && !DisplayCloseRequested()) {
        // Escape closes an open find line (in the frame) before it quits.
        if (KeyFreshlyPressed(kKeyEscape) && !FindLineOpen()) break;
        RunMagazineFrame();
    }
}

void ShutDown() {
    ModuleStop();
    ModuleFree();
    DisplayClose();
}
}  // namespace

ProgramPhase CurrentProgramPhase() { return phase; }

int RunProgram() {
    phase = ProgramPhase::Starting;
    BuildStartUpState();
    ReadReaderPlace();
    if (!OpenDisplay()) {
        std::fprintf(stderr, "varnholtquillmere: cannot open the display: %s\n", DisplayOpenFailure());
        phase = ProgramPhase::Ended;
        return -1;
    }
    HideSystemPointer();
    PrepareIntro();

    // A close request (window manager or signal) skips the phases still to come.
    phase = ProgramPhase::Waiting;
    WaitPhase();
    if (!DisplayCloseRequested()) {
        phase = ProgramPhase::IntroPreparation;
        PrepareIntroPhase();
        phase = ProgramPhase::Intro;
        IntroPhase();
    }
    if (!DisplayCloseRequested()) {
        phase = ProgramPhase::ChangingToMagazine;
        ChangeToMagazine();
        phase = ProgramPhase::Magazine;
        MagazinePhase();
        WriteReaderPlace();  // only a reader who reached the magazine has moved the place
    }
    phase = ProgramPhase::ShuttingDown;
    StopSidTune();  // still playing when a close request ended the intro
    ShutDown();
    phase = ProgramPhase::Ended;
    return 0;
}
