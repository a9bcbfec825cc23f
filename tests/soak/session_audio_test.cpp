// A session's sound goes to audio.wav as it plays, and nowhere without an output folder: a long
// run must not hold its audio in memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/session.h"
#include "display/runtime.h"

namespace {
// The end event at 6 must stay beyond the 5 seconds of audio that both successful runs below
// expect.
const char* kScript = "1.8 click\n4 key tap F2\n6 end\n";

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Bytes 44 AC 00 00 give 0xAC44, or 44100. The top byte is cast first because shifting a promoted
// int by 24 could reach the sign bit. Callers must ensure that at + 3 is in range.
std::uint32_t Le32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
}  // namespace

TEST(SessionAudio, StreamsTheWholeRunToTheWavFile) {
    // A writable array, since mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/vqm-session-audio-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    SessionResult r;
    std::string error;
    ASSERT_TRUE(RunSession(kScript, dir, &r, &error)) << error;
    // Starts at -1 so that a count that was never filled in cannot pass as 0.
    std::int64_t kept = -1;
    VirtualAudioRecording(&kept);
    EXPECT_EQ(kept, 0) << "the run's sound was kept in memory";

    const auto wav = ReadFile(std::string(dir) + "/audio.wav");
    // Stops here on a short file, because the header reads below are unchecked and size - 44 would
    // wrap.
    ASSERT_GE(wav.size(), 44u);
    const std::uint32_t dataBytes = Le32(wav, 40);
    EXPECT_EQ(dataBytes, wav.size() - 44);
    EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(Le32(wav, 24), 44100u);
    // Four bytes make one stereo 16-bit frame, so 176400 bytes are one second.
    EXPECT_NEAR(dataBytes / 4.0 / 44100, r.audioSeconds, 1e-9);
    EXPECT_GT(r.audioSeconds, 5.0) << "the whole run, intro to quit";
    int peak = 0;
    // The int16 cast restores the sign: bytes 00 80 become -32768, whose magnitude fits only after
    // widening to int.
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(wav[i] | wav[i + 1] << 8))));
    EXPECT_GT(peak, 1000) << "the music is in it";
    // The file goes first, as rmdir removes only an empty folder.
    std::remove((std::string(dir) + "/audio.wav").c_str());
    rmdir(dir);
}

TEST(SessionAudio, NoOutputFolderKeepsNothing) {
    SessionResult r;
    std::string error;
    ASSERT_TRUE(RunSession(kScript, "", &r, &error)) << error;
    std::int64_t kept = -1;
    VirtualAudioRecording(&kept);
    EXPECT_EQ(kept, 0);
    EXPECT_GT(r.audioSeconds, 5.0) << "the run still counts the sound it played";
}

TEST(SessionAudio, AFolderThatCannotBeWrittenFailsBeforeTheRun) {
    SessionResult r;
    std::string error;
    EXPECT_FALSE(RunSession(kScript, "/nonexistent/vqm", &r, &error));
    EXPECT_NE(error.find("/nonexistent/vqm/audio.wav"), std::string::npos) << error;
    EXPECT_EQ(r.framesPresented, 0);
}
