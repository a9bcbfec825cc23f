// Monkey soak: the real program on the null display and the virtual clock, driven by random but
// legal input, with the screen's invariants checked at every presented frame.
//   VQM_SOAK_FRAMES (magazine frames, default 3000) and VQM_SOAK_INTRO_FRAMES (default 1500)
//   set the length; the full soak is 100000 and 20000 (see the README). VQM_SOAK_SEED chooses
//   the monkey's random sequence (default 20100321); a failure names the seed that found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "app/program.h"
#include "app/session.h"
#include "content/chapter_view.h"
#include "display/input.h"
#include "display/null_display.h"
#include "magazine/buttons.h"
#include "magazine/magazine.h"
#include "magazine/scrolling.h"

namespace {
long EnvCount(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v ? std::max(1L, std::atol(v)) : fallback;
}

struct Monkey {
    std::mt19937 rng;
    long introFramesWanted = 0;
    long magazineFramesWanted = 0;
    long introFrames = 0;
    long magazineFrames = 0;
    bool escapeSent = false;
    bool leftDown = false;
    std::string failure;           // first broken invariant
    std::set<int> chapterLengths;  // which chapters the monkey reached, by their length

    int Roll(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    void Fail(const std::string& what) {
        if (failure.empty()) failure = what + " at magazine frame " + std::to_string(magazineFrames);
    }

    void Check() {
        const ChapterView& v = chapterView;
        const int maxTop = std::max(0, v.lineCount - 33);
        if (v.topLine < 0 || v.topLine > maxTop) Fail("topLine " + std::to_string(v.topLine));
        if (v.scrollOffset < 0 || v.scrollOffset > 12) Fail("scrollOffset " + std::to_string(v.scrollOffset));
        // One chapter selected, or none while the page is the one Rules (411 lines) or Help
        // (117 lines) opened.
        int selected = 0;
        for (int c = 1; c <= kChapterCount; ++c) selected += chapterSelected[c] != 0;
        if (selected > 1 || (selected == 0 && v.lineCount != 411 && v.lineCount != 117))
            Fail("selected chapters " + std::to_string(selected) + " with " + std::to_string(v.lineCount) + " lines");
        for (int k = 1; k <= kButtonCount; ++k)
            if (buttonTable[k].glow < 0 || buttonTable[k].glow > 125) Fail("glow of button " + std::to_string(k));
        if (scrollbarGlow < 0 || scrollbarGlow > 125) Fail("scrollbar glow");
        // The first snapshot is taken after the first magazine frame has been presented.
        if (magazineFrames > 0 &&
            (mouseSnapshot.x < 1 || mouseSnapshot.x > 789 || mouseSnapshot.y < 1 || mouseSnapshot.y > 589))
            Fail("pointer outside the frame");
        if (activeSkin != 1 && activeSkin != 2) Fail("skin");
        if (menuPage != 1 && menuPage != 2) Fail("menu page");
    }

    bool OverQuit(int x, int y) {
        // Clicks stay off Quit: the soak ends only through its own Escape.
        return (x >= 30 && x <= 128 && y >= 35 && y <= 73);
    }

    void Press(int x, int y) {
        if (OverQuit(x, y)) return;
        InputMouseMove(x, y);
        InputMouseButton(true);
        leftDown = true;
    }

    void MagazineInput() {
        const int r = Roll(100);
        if (r < 25) {
            int x = Roll(800), y = Roll(600);
            if (leftDown && OverQuit(x, y)) x += 120;
            InputMouseMove(x, y);
        } else if (r < 33) {
            if (leftDown) {
                InputMouseButton(false);
                leftDown = false;
            } else if (Roll(2)) {
                Press(Roll(800), Roll(600));
            } else {
                // Aim at the controls: buttons, menu rows, the scrollbar.
                const int target = Roll(3);
                if (target == 0) Press(9 + Roll(780), 40 + Roll(112));
                else if (target == 1) Press(146 + Roll(500), 60 + Roll(60));
                else Press(776 + Roll(20), 195 + Roll(380));
            }
        } else if (r < 38) {
            const int steps = 1 + Roll(5), dir = Roll(2) ? 1 : -1;
            for (int i = 0; i < steps; ++i) InputWheelStep(dir);
        } else if (r < 48) {
            static const int keys[] = {kKeyUp,   kKeyDown, kKeyPageUp, kKeyPageDown,
                                       kKeyHome, kKeyEnd,  kKeyF1,     kKeyF1 + 1};
            const int k = keys[Roll(8)];
            InputKey(k, Roll(3) != 0);
        }
    }

    void IntroInput() {
        if (Roll(10) < 3) InputKey(kKeyF1 + Roll(12), Roll(2) != 0);
    }

    void OnFrame() {
        const ProgramPhase phase = CurrentProgramPhase();
        if (phase == ProgramPhase::Intro) {
            if (++introFrames < introFramesWanted) {
                IntroInput();
            } else {
                for (int k = 0; k < 12; ++k) InputKey(kKeyF1 + k, false);
                InputMouseMove(400, 300);
                InputMouseButton(true);  // on to the magazine
            }
        } else if (phase == ProgramPhase::Magazine) {
            if (introFrames >= introFramesWanted && magazineFrames == 0) InputMouseButton(false);
            Check();
            chapterLengths.insert(chapterView.lineCount);
            if (++magazineFrames < magazineFramesWanted) {
                MagazineInput();
            } else if (!escapeSent) {
                InputMouseButton(false);
                InputKey(kKeyEscape, true);
                escapeSent = true;
            }
        }
    }
};
Monkey* monkey = nullptr;
void OnPump(long) { monkey->OnFrame(); }
}  // namespace

TEST(Soak, RandomInputKeepsTheScreenConsistent) {
    const long seed = EnvCount("VQM_SOAK_SEED", 20100321);
    Monkey m;
    m.rng.seed(static_cast<std::mt19937::result_type>(seed));
    m.introFramesWanted = EnvCount("VQM_SOAK_INTRO_FRAMES", 1500);
    m.magazineFramesWanted = EnvCount("VQM_SOAK_FRAMES", 3000);
    monkey = &m;
    SetNullDisplayPumpHook(OnPump);
    SessionResult r;
    std::string error;
    // No end event: only the monkey's own Escape may end the run.
    ASSERT_TRUE(RunSession("", "", &r, &error)) << error;
    SetNullDisplayPumpHook(nullptr);
    monkey = nullptr;
    EXPECT_EQ(m.failure, "") << "seed " << seed;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(m.escapeSent) << "the program ended before the soak's Escape";
    EXPECT_GE(m.introFrames, m.introFramesWanted);
    EXPECT_GE(m.magazineFrames, m.magazineFramesWanted);
    EXPECT_GE(m.chapterLengths.size(), 5u) << "the monkey hardly left the first chapter";
    std::printf("soak (seed %ld): %ld intro frames, %ld magazine frames, %ld presented, %zu chapters seen\n", seed,
                m.introFrames, m.magazineFrames, r.framesPresented, m.chapterLengths.size());
}
