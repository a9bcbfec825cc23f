// The wave stream on a test output that the test itself pulls: buffer order, refills, stop, a
// device that does not open, and the tune control on top of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "psid_builder.h"
#include "sid/sid_player.h"
#include "sid/wave_stream.h"

namespace {
// The test's output: counts its calls and can refuse to open.
std::atomic<int> outputCalls{0};
bool refuseOpen = false;
bool OpenTestOutput() {
    ++outputCalls;
    return !refuseOpen;
}
void CloseTestOutput() { ++outputCalls; }
const AudioOutput kTestOutput{OpenTestOutput, CloseTestOutput};

// Every sample of frame j is 100 + j, so the played stream shows which frames came in which order.
std::atomic<int> nextFrame{0};
std::atomic<int> slowFrom{1 << 30};
void CountingSource(std::int16_t* buffer, int n) {
    const int j = nextFrame++;
    if (j >= slowFrom) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int i = 0; i < n; ++i) buffer[i] = static_cast<std::int16_t>(100 + j);
}

std::vector<std::int16_t> played;

// Plays samples as the virtual clock does: a buffer out for refilling is waited for.
int Consume(int samples, int chunk = 1000) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(chunk));
    int taken = 0;
    while (samples > 0) {
        const int n = std::min(samples, chunk);
        const int got = PullStreamSamples(out.data(), n, true);
        played.insert(played.end(), out.begin(), out.begin() + got);
        taken += got;
        samples -= n;
    }
    return taken;
}

std::vector<int> PlayedFrames() {
    std::vector<int> frames;
    for (std::size_t i = 0; i < played.size(); i += kSamplesPerFrame) {
        for (std::size_t k = i; k < i + kSamplesPerFrame && k < played.size(); ++k)
            if (played[k] != played[i]) return {-1};  // a frame torn apart
        frames.push_back(played[i] - 100);
    }
    return frames;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int j = from; j <= to; ++j) v.push_back(j);
    return v;
}

class WaveStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        SelectStreamOutput(&kTestOutput);
        refuseOpen = false;
        played.clear();
        nextFrame = 0;
        slowFrom = 1 << 30;
    }
    void TearDown() override {
        StopSidTune();
        SelectStreamOutput(nullptr);
        for (SidTuneEntry& e : sidTuneTable) e = {};
    }
};
}  // namespace

TEST_F(WaveStreamTest, OpenQueuesSixteenFramesAndPlaysNothingUntilResumed) {
    ASSERT_TRUE(OpenAndQueueStream(CountingSource));
    EXPECT_EQ(nextFrame, 16);
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(StreamBufferA().samples[j * kSamplesPerFrame], 100 + j);
        EXPECT_EQ(StreamBufferB().samples[j * kSamplesPerFrame + kSamplesPerFrame - 1], 108 + j);
    }
    std::int16_t third;
    std::memcpy(&third, reinterpret_cast<const char*>(StreamBufferB().samples) + 5292, 2);
    EXPECT_EQ(third, 100 + 11) << "frame 3 of B starts at byte 5292";
    EXPECT_EQ(sizeof(StreamBuffer), static_cast<std::size_t>(kBufferBytes));

    EXPECT_TRUE(StreamPaused());
    EXPECT_EQ(StreamBuffersQueued(), 2);
    std::vector<std::int16_t> out(2000, 7);
    EXPECT_EQ(PullStreamSamples(out.data(), 2000, true), 0);
    EXPECT_EQ(out[1999], 0) << "a paused stream plays silence";
    EXPECT_EQ(nextFrame, 16);
}

TEST_F(WaveStreamTest, BuffersTakeTurnsAndTheTuneComesOutInOrder) {
    ASSERT_TRUE(OpenAndQueueStream(CountingSource));
    ResumeStream();
    const long underrunsBefore = SidUnderruns();
    Consume(5 * kBufferSamples, 1111);
    EXPECT_EQ(PlayedFrames(), Range(0, 39));
    EXPECT_EQ(SidUnderruns(), underrunsBefore);
}

TEST_F(WaveStreamTest, AVirtualTimePullWaitsForASlowRefill) {
    slowFrom = 16;  // each refill takes 160 ms, about the playing time of a buffer
    ASSERT_TRUE(OpenAndQueueStream(CountingSource));
    ResumeStream();
    const long underrunsBefore = SidUnderruns();
    Consume(4 * kBufferSamples, 4096);
    EXPECT_EQ(PlayedFrames(), Range(0, 31));
    EXPECT_EQ(SidUnderruns(), underrunsBefore);
}

TEST_F(WaveStreamTest, ADevicePullThatFindsTheRefillNotDoneCountsAnUnderrun) {
    slowFrom = 16;
    ASSERT_TRUE(OpenAndQueueStream(CountingSource));
    ResumeStream();
    const long underrunsBefore = SidUnderruns();
    std::vector<std::int16_t> out(static_cast<std::size_t>(kBufferSamples));
    EXPECT_EQ(PullStreamSamples(out.data(), kBufferSamples, false), kBufferSamples);
    EXPECT_EQ(PullStreamSamples(out.data(), kBufferSamples, false), kBufferSamples);
    EXPECT_EQ(PullStreamSamples(out.data(), 100, false), 0) << "A is still being refilled";
    EXPECT_EQ(out[99], 0);
    EXPECT_EQ(SidUnderruns(), underrunsBefore + 1);
}

TEST_F(WaveStreamTest, StopWithBothBuffersQueuedRefillsNothing) {
    ASSERT_TRUE(OpenAndQueueStream(CountingSource));
    ResumeStream();
    const long refills = StreamRefills();
    StopStream();
    EXPECT_FALSE(StreamOpen());
    EXPECT_EQ(StreamBuffersQueued(), 0);
    EXPECT_EQ(nextFrame, 16);
    EXPECT_EQ(StreamRefills(), refills);
    EXPECT_EQ(Consume(kBufferSamples), 0);
    EXPECT_TRUE(played.empty());
}

TEST_F(WaveStreamTest, StopWithoutADeviceMakesNoCall) {
    const int calls = outputCalls;
    StopSidTune();
    StopSidTune();
    SelectSidTune(0);
    SelectSidTune(13);
    SelectSidTune(5);  // not in this test's table: nothing to play
    EXPECT_EQ(outputCalls, calls);
    ASSERT_TRUE(OpenAndQueueStream(CountingSource));
    StopStream();
    EXPECT_EQ(outputCalls, calls + 2) << "one open, one close";
    StopStream();
    EXPECT_EQ(outputCalls, calls + 2) << "a second stop in a row";
}

TEST_F(WaveStreamTest, NoDeviceMeansNothingIsRenderedAndStopIsQuiet) {
    refuseOpen = true;
    EXPECT_FALSE(OpenAndQueueStream(CountingSource));
    EXPECT_EQ(nextFrame, 0);
    EXPECT_FALSE(StreamOpen());
    const int calls = outputCalls;
    ResumeStream();
    StopStream();
    EXPECT_EQ(outputCalls, calls);
    EXPECT_EQ(Consume(1000), 0);
}

TEST_F(WaveStreamTest, SelectingATuneAgainRestartsItFromInit) {
    PsidImage psid;
    psid.code = SawtoothTuneCode();
    const std::vector<std::uint8_t> image = BuildPsid(psid);
    sidTuneTable[3] = {image.data(), image.size(), 0};

    SelectSidTune(3);
    ASSERT_TRUE(StreamOpen());
    EXPECT_FALSE(StreamPaused()) << "select resumes";
    Consume(3 * kBufferSamples);
    const std::vector<std::int16_t> first = played;
    ASSERT_EQ(first.size(), 3u * kBufferSamples);

    played.clear();
    SelectSidTune(3);
    Consume(3 * kBufferSamples);
    ASSERT_EQ(played.size(), first.size());
    // The output coupling carries over the level the first run left and lets it fade within tens
    // of milliseconds; from the second buffer on the second run is the first one again, but for
    // the rounding of what is left of it.
    int largestDifference = 0;
    for (std::size_t i = kBufferSamples; i < played.size(); ++i)
        largestDifference = std::max(largestDifference, std::abs(played[i] - first[i]));
    EXPECT_LE(largestDifference, 1);

    SelectSidTune(13);
    EXPECT_FALSE(StreamOpen()) << "an out-of-range tune only stops";
}

// A switch keeps the output open: it plays on through what the old stream had queued, and the new
// stream's first samples fade from where that had got to. Frame j sounds 100 + j, so the fade
// shows as a smooth way from the old frame's value to the new one's.
TEST_F(WaveStreamTest, AHandOverPlaysOnAndFadesIntoTheNextStream) {
    ASSERT_TRUE(OpenAndQueueStream(CountingSource));
    ResumeStream();
    Consume(1000);  // into frame 1
    const int calls = outputCalls;
    EXPECT_EQ(HandOverStream(), 101) << "the sample heard last";
    Consume(2000);
    for (int i = 1000; i < 3000; ++i) ASSERT_EQ(played[i], 100 + i / kSamplesPerFrame) << "sample " << i;

    nextFrame = 1000;  // the new stream sounds 1100, 1101, ...
    ASSERT_TRUE(OpenAndQueueStream(CountingSource));
    EXPECT_EQ(outputCalls, calls) << "the output was neither closed nor opened again";
    EXPECT_FALSE(StreamPaused()) << "it went on playing";
    Consume(kSwitchFadeSamples + 100);
    const int old = 100 + 3000 / kSamplesPerFrame;
    EXPECT_LE(std::abs(played[3000] - old), 1) << "the fade starts at the old stream's next sample";
    for (int i = 3001; i < 3000 + kSwitchFadeSamples; ++i) {
        EXPECT_GE(played[i], played[i - 1]) << "sample " << i;
        EXPECT_LE(played[i] - played[i - 1], 8) << "sample " << i << ": a raised cosine's steepest step";
    }
    EXPECT_EQ(played[3000 + kSwitchFadeSamples], 1100) << "the new stream alone after the fade";
}

// A new stream that takes longer than the old one's queue: the old one's tail fades out to
// silence instead of stopping on a step, and the new one fades in from silence.
TEST_F(WaveStreamTest, AHandOverThatRunsOutFadesToSilence) {
    ASSERT_TRUE(OpenAndQueueStream(CountingSource));
    ResumeStream();
    Consume(100);
    HandOverStream();
    Consume(2 * kBufferSamples);
    const int tail = 2 * kBufferSamples - 100;
    int largest = 0;
    for (int i = 101; i < 100 + tail; ++i) largest = std::max(largest, std::abs(played[i] - played[i - 1]));
    EXPECT_LE(largest, 1) << "no step on the way down";
    EXPECT_EQ(played[100 + tail - 1], 0) << "the tail ends in silence";
    EXPECT_EQ(HandOverStream(), 0) << "silence was heard last";

    nextFrame = 1000;
    ASSERT_TRUE(OpenAndQueueStream(CountingSource));
    played.clear();
    Consume(kSwitchFadeSamples + 1);
    EXPECT_LE(played[0], 10) << "the new stream fades in from silence";
    EXPECT_EQ(played[kSwitchFadeSamples], 1100);
}
