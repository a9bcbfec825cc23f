// A machine without sound gets one line about it, however many players find no device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "display/audio_output.h"

TEST(NoAudioDevice, IsReportedOnceForTheWholeRun) {
    testing::internal::CaptureStderr();
    ReportNoAudioDevice("ALSA: no card");         // the intro's tunes
    ReportNoAudioDevice("ALSA: no card");         // the module music
    ReportNoAudioDevice("the device went away");  // a later tune
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no audio device"), std::string::npos) << err;
    EXPECT_NE(err.find("ALSA: no card"), std::string::npos) << err;
}
