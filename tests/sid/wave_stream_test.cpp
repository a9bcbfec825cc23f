// The wave stream on the virtual wave device: buffer order, refills, stop, failures, and the
// tune control on top of it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "psid_builder.h"
#include "sid/sid_player.h"
#include "sid/sid_tunes.h"
#include "sid/wave_out.h"
#include "sid/wave_stream.h"

namespace {
// Every sample of frame j is 100 + j, so the played stream shows which frames came in which order.
std::atomic<int> nextFrame{0};
std::atomic<int> slowFrom{1 << 30};
void CountingSource(std::int16_t* buffer, int n) {
    const int j = nextFrame++;
    if (j >= slowFrom) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int i = 0; i < n; ++i) buffer[i] = static_cast<std::int16_t>(100 + j);
}

std::vector<int> PlayedFrames() {
    const std::vector<std::int16_t> played = VirtualWavePlayed();
    std::vector<int> frames;
    for (std::size_t i = 0; i < played.size(); i += kFrameSamples) {
        for (std::size_t k = i; k < i + kFrameSamples && k < played.size(); ++k)
            if (played[k] != played[i]) return {-1};  // a frame torn apart
        frames.push_back(played[i] - 100);
    }
    return frames;
}

// Refills run on the stream's worker; a test that injects a failure waits until they are done.
bool WaitForRefills(long count) {
    for (int i = 0; i < 500 && StreamRefills() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return StreamRefills() >= count;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int j = from; j <= to; ++j) v.push_back(j);
    return v;
}

void Consume(int samples, int chunk = 1000) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(chunk));
    while (samples > 0) {
        const int n = std::min(samples, chunk);
        VirtualWaveConsume(out.data(), n);
        samples -= n;
    }
}

class WaveStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseVirtualAudioForSid();
        SetVirtualWaveRecording(true);
        ClearVirtualWaveMessages();
        nextFrame = 0;
        slowFrom = 1 << 30;
    }
    void TearDown() override {
        StopSidTune();
        SetVirtualWaveRecording(false);
        for (SidTuneEntry& e : sidTuneTable) e = {};
    }
};
}  // namespace

TEST_F(WaveStreamTest, OpenQueuesSixteenFramesAndPlaysNothingUntilResumed) {
    ASSERT_EQ(OpenAndQueueStream(CountingSource), kWaveNoError);
    EXPECT_EQ(nextFrame, 16);
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(StreamBufferA().samples[j * kFrameSamples], 100 + j);
        EXPECT_EQ(StreamBufferB().samples[j * kFrameSamples + kFrameSamples - 1], 108 + j);
    }
    std::int16_t third;
    std::memcpy(&third, reinterpret_cast<const char*>(StreamBufferB().samples) + 5292, 2);
    EXPECT_EQ(third, 100 + 11) << "frame 3 of B starts at byte 5292";
    EXPECT_EQ(StreamBufferA().header.bufferLength, kBufferBytes);
    EXPECT_TRUE(StreamBufferA().header.flags & kWaveHeaderPrepared);

    EXPECT_TRUE(VirtualWavePaused());
    EXPECT_EQ(VirtualWaveQueued(), 2);
    std::vector<std::int16_t> out(2000, 7);
    EXPECT_EQ(VirtualWaveConsume(out.data(), 2000), 0);
    EXPECT_EQ(out[1999], 0) << "a paused device plays silence";
    EXPECT_EQ(nextFrame, 16);
}

TEST_F(WaveStreamTest, BuffersTakeTurnsAndTheTuneComesOutInOrder) {
    ASSERT_EQ(OpenAndQueueStream(CountingSource), kWaveNoError);
    ResumeStream();
    const long underrunsBefore = SidUnderruns();
    Consume(5 * kBufferSamples, 1111);
    EXPECT_EQ(PlayedFrames(), Range(0, 39));
    EXPECT_EQ(SidUnderruns(), underrunsBefore);
}

TEST_F(WaveStreamTest, TheVirtualDeviceWaitsForASlowRefill) {
    slowFrom = 16;  // each refill takes 160 ms, about the playing time of a buffer
    ASSERT_EQ(OpenAndQueueStream(CountingSource), kWaveNoError);
    ResumeStream();
    const long underrunsBefore = SidUnderruns();
    Consume(4 * kBufferSamples, 4096);
    EXPECT_EQ(PlayedFrames(), Range(0, 31));
    EXPECT_EQ(SidUnderruns(), underrunsBefore);
}

TEST_F(WaveStreamTest, StopWithBothBuffersQueuedRefillsNothing) {
    ASSERT_EQ(OpenAndQueueStream(CountingSource), kWaveNoError);
    ResumeStream();
    const long refills = StreamRefills();
    StopStream();
    EXPECT_FALSE(StreamOpen());
    EXPECT_FALSE(VirtualWaveOpen());
    EXPECT_EQ(VirtualWaveQueued(), 0);
    EXPECT_EQ(nextFrame, 16);
    EXPECT_EQ(StreamRefills(), refills);
    Consume(kBufferSamples);
    EXPECT_TRUE(VirtualWavePlayed().empty());
}

TEST_F(WaveStreamTest, StopWithoutADeviceMakesNoCall) {
    const long calls = WaveOutCallCount();
    StopSidTune();
    StopSidTune();
    SelectSidTune(0);
    SelectSidTune(13);
    SelectSidTune(5);  // not in this test's table: nothing to play
    EXPECT_EQ(WaveOutCallCount(), calls);
    ASSERT_EQ(OpenAndQueueStream(CountingSource), kWaveNoError);
    StopStream();
    const long afterOne = WaveOutCallCount();
    StopStream();
    EXPECT_EQ(WaveOutCallCount(), afterOne) << "a second stop in a row";
}

TEST_F(WaveStreamTest, AFailedWriteIsShownOnceAndThatBufferIsNotPlayedAgain) {
    ASSERT_EQ(OpenAndQueueStream(CountingSource), kWaveNoError);
    ResumeStream();
    FailNextVirtualWaveCall(WaveCall::Write, kWaveErrorInvalidParameter);  // A's first refill
    Consume(5 * kBufferSamples);
    std::vector<int> expected = Range(0, 15);
    for (int j : Range(24, 47)) expected.push_back(j);  // B alone; frames 16..23 never sound
    EXPECT_EQ(PlayedFrames(), expected);
    const std::vector<WaveMessage> messages = VirtualWaveMessages();
    ASSERT_EQ(messages.size(), 1u);
    char text[256];
    WaveOutGetErrorText(kWaveErrorInvalidParameter, text, sizeof(text));
    EXPECT_EQ(messages[0].caption, "Error");
    EXPECT_EQ(messages[0].text, text);
}

TEST_F(WaveStreamTest, OtherFailedStepsAreShownAndSkipped) {
    ASSERT_EQ(OpenAndQueueStream(CountingSource), kWaveNoError);
    ResumeStream();
    const long refills = StreamRefills();
    FailNextVirtualWaveCall(WaveCall::Unprepare, kWaveErrorStillPlaying);
    Consume(3 * kBufferSamples);
    ASSERT_TRUE(WaitForRefills(refills + 3));
    EXPECT_EQ(PlayedFrames(), Range(0, 23)) << "a failed unprepare does not stop the refill";
    ASSERT_EQ(VirtualWaveMessages().size(), 1u);

    FailNextVirtualWaveCall(WaveCall::Prepare, kWaveErrorInvalidParameter);
    Consume(3 * kBufferSamples);
    // B's refill could not prepare, so its write fails as unprepared: two messages, B goes quiet.
    const std::vector<WaveMessage> messages = VirtualWaveMessages();
    ASSERT_EQ(messages.size(), 3u);
    char text[256];
    WaveOutGetErrorText(kWaveErrorUnprepared, text, sizeof(text));
    EXPECT_EQ(messages[2].text, text);
    std::vector<int> expected = Range(0, 39);
    for (int j : Range(48, 55)) expected.push_back(j);
    EXPECT_EQ(PlayedFrames(), expected);
}

TEST_F(WaveStreamTest, NoDeviceMeansNothingIsRenderedAndStopIsQuiet) {
    FailNextVirtualWaveCall(WaveCall::Open, kWaveErrorBadDevice);
    EXPECT_EQ(OpenAndQueueStream(CountingSource), kWaveErrorBadDevice);
    EXPECT_EQ(nextFrame, 0);
    EXPECT_FALSE(StreamOpen());
    const long calls = WaveOutCallCount();
    ResumeStream();
    StopStream();
    EXPECT_EQ(WaveOutCallCount(), calls);
    EXPECT_TRUE(VirtualWaveMessages().empty());
}

TEST_F(WaveStreamTest, SelectingATuneAgainRestartsItFromInit) {
    PsidSpec spec;
    spec.code = SawtoothTuneCode();
    const std::vector<std::uint8_t> image = BuildPsid(spec);
    sidTuneTable[3] = {image.data(), image.size(), 0};

    SelectSidTune(3);
    ASSERT_TRUE(StreamOpen());
    EXPECT_FALSE(VirtualWavePaused()) << "select resumes";
    Consume(3 * kBufferSamples);
    const std::vector<std::int16_t> first = VirtualWavePlayed();
    ASSERT_EQ(first.size(), 3u * kBufferSamples);

    SetVirtualWaveRecording(true);
    SelectSidTune(3);
    Consume(3 * kBufferSamples);
    EXPECT_EQ(VirtualWavePlayed(), first);

    SelectSidTune(13);
    EXPECT_FALSE(StreamOpen()) << "an out-of-range tune only stops";
}
