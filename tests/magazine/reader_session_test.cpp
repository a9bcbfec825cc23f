// The scripted reader of tests/sessions/magazine_reader.txt: every chapter, both skins, all the
// songs and the Quit button, through the real program flow.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/session.h"
#include "content/program_state.h"
#include "magazine/buttons.h"
#include "magazine/magazine.h"

TEST(ReaderSession, EndsThroughTheQuitButton) {
    std::ifstream in(std::string(VQM_SOURCE_DIR) + "/tests/sessions/magazine_reader.txt");
    ASSERT_TRUE(in);
    std::stringstream script;
    script << in.rdbuf();
    SessionResult result;
    std::string error;
    ASSERT_TRUE(RunSession(script.str(), "", &result, &error)) << error;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(quitRequested, 1);  // only the Quit button sets it; the script's end comes later
    EXPECT_EQ(activeSkin, 1);
    EXPECT_TRUE(buttonTable[kButtonMusic1].active);
    EXPECT_FALSE(MuteButtonActive());
}
