// The phase flow through scripted sessions on the null display and the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "app/program.h"
#include "app/session.h"
#include "display/frame.h"
#include "display/null_display.h"

namespace {
// Plays short timed input scripts through whole sessions and judges the program by the phases it
// passes through. RunScript() installs Record() as the pump hook, so a session leaves behind a
// list of times, phases and black-frame flags. The tests then ask PhaseAt() for the phase at a
// given second and LastTime() for when the run stopped. That list is shared and holds the latest
// run only, so the questions must follow their own script.
struct Sample {
    double time;
    ProgramPhase phase;
    bool blackFrame;  // the frame presented before this pump
};
std::vector<Sample> samples;

void Record(long) {
    const std::uint32_t* f = NullDisplayLastFrame();
    bool black = true;
    // Looks at every 97th pixel and stops at the first one that is not black.
    for (int i = 0; i < kFramePixels && black; i += 97) black = f[i] == 0;
    samples.push_back({NullDisplaySessionTime(), CurrentProgramPhase(), black});
}

SessionResult RunScript(const std::string& script, const NullDisplayOptions& options = {}) {
    // Samples of an earlier run would otherwise answer for this one.
    samples.clear();
    SetNullDisplayPumpHook(Record);
    SessionResult r;
    std::string error;
    EXPECT_TRUE(RunSession(script, "", &r, &error, options)) << error;
    SetNullDisplayPumpHook(nullptr);
    return r;
}

ProgramPhase PhaseAt(double t) {
    // The latest sample at or before t wins, which relies on samples being in time order; Starting
    // is the answer when none is that early.
    ProgramPhase p = ProgramPhase::Starting;
    for (const Sample& s : samples)
        if (s.time <= t) p = s.phase;
    return p;
}

double LastTime() { return samples.empty() ? 0 : samples.back().time; }
}  // namespace

TEST(Session, EscapeHeldAtStartKeepsTheWaitPhaseWithBlackFrames) {
    const SessionResult r = RunScript("0 key down Escape\n2 key up Escape\n6 end\n");
    EXPECT_EQ(r.exitCode, 0);
    for (const Sample& s : samples) {
        // Stops just short of the release at 2 s, so the change of phase itself is not judged.
        if (s.time >= 1.95) break;
        EXPECT_EQ(s.phase, ProgramPhase::Waiting) << s.time;
        EXPECT_TRUE(s.blackFrame) << s.time;
    }
    EXPECT_EQ(PhaseAt(3.0), ProgramPhase::IntroPreparation);  // the colour bands run till about 3.7 s
    EXPECT_EQ(PhaseAt(5.0), ProgramPhase::Intro);
}

TEST(Session, AHeldButtonAlsoKeepsTheWaitPhase) {
    RunScript("0 button down\n1.5 button up\n5 end\n");
    EXPECT_EQ(PhaseAt(1.4), ProgramPhase::Waiting);
    EXPECT_EQ(PhaseAt(4.5), ProgramPhase::Intro);
}

TEST(Session, AClickEndsTheIntro) {
    const SessionResult r = RunScript("4 click\n12 end\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(PhaseAt(3.9), ProgramPhase::Intro);
    EXPECT_EQ(PhaseAt(4.2), ProgramPhase::ChangingToMagazine);
    EXPECT_EQ(PhaseAt(8.0), ProgramPhase::Magazine);
}

TEST(Session, EscapeStillHeldFromTheIntroDoesNotEndTheMagazine) {
    // One press spans 3 s to 10 s, so at 9.9 s the key is still down and the magazine must still
    // be there.
    const SessionResult r = RunScript("3 key down Escape\n10 key up Escape\n11 key tap Escape\n30 end\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(PhaseAt(9.9), ProgramPhase::Magazine);
    EXPECT_LT(LastTime(), 11.2);  // the fresh press ended it, not the end of the script
}

TEST(Session, ACloseRequestEndsTheProgramThroughItsShutdown) {
    const SessionResult r = RunScript("3 end\n");
    EXPECT_EQ(r.exitCode, 0);
    // The close comes at 3 s, and the run must shut down without passing through the magazine.
    for (const Sample& s : samples) EXPECT_NE(s.phase, ProgramPhase::Magazine);
    EXPECT_EQ(CurrentProgramPhase(), ProgramPhase::Ended);
}

TEST(Session, NoDisplayExitsWithMinusOne) {
    NullDisplayOptions noScreen;
    noScreen.failOpen = true;
    testing::internal::CaptureStderr();
    const SessionResult r = RunScript("1 end\n", noScreen);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_EQ(r.framesPresented, 0);
    EXPECT_NE(err.find("cannot open the display"), std::string::npos) << err;
}

TEST(Session, ScriptErrorsNameTheLine) {
    SessionResult r;
    std::string error;
    // Calls RunSession() directly because RunScript() expects success. The first line is valid, so
    // the error must count lines from 1.
    EXPECT_FALSE(RunSession("1 click\n2 key down Spacebar\n", "", &r, &error));
    EXPECT_EQ(error, "line 2: unknown key 'Spacebar'");
    EXPECT_FALSE(RunSession("1 jump\n", "", &r, &error));
    EXPECT_EQ(error, "line 1: unknown event 'jump'");
}

TEST(Session, TheQuitButtonEndsTheProgramAfterItsFrame) {
    // Quit sits at (35, 40, 88, 19) on the Grunge skin.
    const SessionResult r = RunScript("4 click\n8 mouse 79 50\n9 click\n30 end\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(PhaseAt(8.9), ProgramPhase::Magazine);
    // The script would run to 30 s, so a last pump before 9.3 s shows that the click at 9 s ended
    // the run.
    EXPECT_LT(LastTime(), 9.3);
}
