// The phase flow through scripted sessions on the null display and the virtual clock.
#include <gtest/gtest.h>

#include "app/session.h"

namespace {
SessionResult RunScript(const std::string& script) {
    SessionResult r;
    std::string error;
    EXPECT_TRUE(RunSession(script, "", &r, &error)) << error;
    return r;
}
}  // namespace

TEST(Session, EscapeOnTheMagazineEndsWithZero) {
    // Click ends the intro; a fresh Escape on the magazine screen ends the program.
    const SessionResult r = RunScript("3 click\n8 key tap Escape\n30 end\n");
    EXPECT_EQ(r.exitCode, 0);
}
