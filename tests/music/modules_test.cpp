// The four built-in modules: their format, their names, and how they sound over a minute.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/assets.h"
#include "content/credits.h"
#include "display/runtime.h"
#include "music/module_player.h"
#include "music/note_table.h"
#include "music/virtual_output.h"
#include "module_render.h"

namespace {
// Builds the value byte by byte, so neither alignment nor the host's byte order matters. Bytes 04
// 01 give 0x0104. The caller has checked that the bytes exist.
unsigned Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
unsigned Le32(const unsigned char* p) { return Le16(p) | (Le16(p + 2) << 16); }

// The parameter is the module's number, counted from 1. ModuleImage and PlayModule take it as it
// is, while the credits table is indexed with one less.
class BuiltInModule : public ::testing::TestWithParam<int> {};

// Both sample widths are brought to one scale here, so the step limits in the loop test mean the
// same for 8-bit and 16-bit data.
struct Sample {
    std::vector<std::int32_t> frames;           // decoded, 16-bit scale
    std::size_t loopStart = 0, loopLength = 0;  // in frames; length 0: no loop
};

// The samples of an XM file, in instrument order (the delta coding undone).
std::vector<Sample> ReadSamples(const unsigned char* b, std::size_t size) {
    std::vector<Sample> out;
    // The header size at offset 60 counts from its own position: 60 + 276 = 336 is where the
    // patterns begin.
    std::size_t p = 60 + Le32(b + 60);
    const unsigned patterns = Le16(b + 70), instruments = Le16(b + 72);
    // A pattern is its own header, whose length comes first, plus the packed data, whose size
    // stands at offset 7. Nothing in it is decoded; p only has to land on the first instrument.
    for (unsigned i = 0; i < patterns && p + 9 <= size; ++i) p += Le32(b + p) + Le16(b + p + 7);
    for (unsigned i = 0; i < instruments && p + 29 <= size; ++i) {
        // The sample count must be read before p moves past the instrument header, because its
        // offset is relative to that header's start.
        const unsigned count = Le16(b + p + 27);
        p += Le32(b + p);
        // All sample headers of an instrument come before the data of its first sample, so they
        // are collected first and the data is walked afterwards.
        std::vector<std::array<unsigned, 4>> heads;  // length, loop start, loop length, type
        for (unsigned k = 0; k < count && p + 40 <= size; ++k, p += 40)
            heads.push_back({Le32(b + p), Le32(b + p + 4), Le32(b + p + 8), b[p + 14]});
        for (const auto& [length, loopStart, loopLength, type] : heads) {
            // Data that would run past the end of the file stops the reading. The samples decoded
            // so far are still returned.
            if (p + length > size) return out;
            // Bit 0x10 of the type marks 16-bit data. Lengths and loop points are stored in bytes,
            // so they are divided by this width to get frames.
            const unsigned width = type & 0x10 ? 2 : 1;
            Sample s;
            std::int32_t v = 0;
            for (unsigned k = 0; k < length; k += width) {
                // Each stored value is the difference from the frame before, and the sum has to
                // wrap at the sample's width. In 8 bits, 100 followed by a delta of 100 gives 200,
                // which wraps to -56.
                v = width == 2 ? static_cast<std::int16_t>(v + static_cast<std::int16_t>(Le16(b + p + k)))
                               : static_cast<std::int8_t>(v + static_cast<std::int8_t>(b[p + k]));
                s.frames.push_back(width == 2 ? v : v * 256);
            }
            // The low two bits hold the loop type. When they are zero the stored loop points are
            // ignored and the length stays 0.
            if (type & 3) s.loopStart = loopStart / width, s.loopLength = loopLength / width;
            out.push_back(std::move(s));
            p += length;
        }
    }
    return out;
}
}  // namespace

TEST_P(BuiltInModule, HasTheIssueFormat) {
    const Blob b = ModuleImage(GetParam());
    ASSERT_NE(b.data, nullptr);
    // 336 is 60 plus the 276-byte header, so the fixed offsets read below lie inside the data. The
    // two ASSERTs must come before those reads.
    ASSERT_GT(b.size, 336u);
    EXPECT_EQ(std::memcmp(b.data, "Extended Module: ", 17), 0);
    EXPECT_EQ(Le16(b.data + 58), 0x0104u);
    EXPECT_EQ(Le32(b.data + 60), 276u) << "header size";
    EXPECT_EQ(Le16(b.data + 66), 0u) << "restart position";
    EXPECT_EQ(Le16(b.data + 68), 4u) << "channels";
    EXPECT_EQ(Le16(b.data + 72), 31u) << "instruments";
    EXPECT_EQ(Le16(b.data + 74) & 1u, 0u) << "Amiga frequency table";
    EXPECT_EQ(Le16(b.data + 76), 6u) << "tempo";
    EXPECT_EQ(Le16(b.data + 78), 125u) << "BPM";

    // libxmp reads it with the credited title (the field holds 20 characters) and 31 instruments.
    xmp_context c = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(c, b.data, static_cast<long>(b.size)), 0);
    xmp_module_info info;
    xmp_get_module_info(c, &info);
    // The credits are indexed from 0. A title shorter than 20 characters passes through substr
    // unchanged.
    const std::string title = kModuleCredits[GetParam() - 1].title;
    EXPECT_EQ(std::string(info.mod->name), title.substr(0, 20));
    EXPECT_EQ(info.mod->ins, 31);
    EXPECT_EQ(info.mod->chn, 4);

    // Two to four minutes, and at its end the song starts again from the first order.
    ASSERT_EQ(xmp_start_player(c, 44100, 0), 0);
    xmp_frame_info fi;
    xmp_get_frame_info(c, &fi);
    // Kept apart because the next xmp_get_frame_info overwrites fi. The value is in milliseconds,
    // so the limits below of 120000 and 240000 are two and four minutes.
    const int totalTime = fi.total_time;
    // The header's tempo is only where a player starts: the piece sets its own at its first row.
    ASSERT_EQ(xmp_play_frame(c), 0);
    xmp_get_frame_info(c, &fi);
    EXPECT_TRUE(fi.speed != 6 || fi.bpm != 125) << "speed " << fi.speed << ", BPM " << fi.bpm;
    fi.total_time = totalTime;
    EXPECT_GE(fi.total_time, 120000);
    EXPECT_LE(fi.total_time, 240000);
    int lastPos = 0;
    // The loop ends on the first frame of the second pass, before lastPos is updated. So fi.pos is
    // where the song came back in, and lastPos is the order it played just before.
    while (xmp_play_frame(c) == 0) {
        xmp_get_frame_info(c, &fi);
        if (fi.loop_count > 0) break;
        lastPos = fi.pos;
    }
    EXPECT_EQ(fi.pos, 0) << "loops to its start";
    EXPECT_EQ(lastPos, info.mod->len - 1) << "plays every order before looping";
    // The teardown mirrors the setup: player, then module, then context.
    xmp_end_player(c);
    xmp_release_module(c);
    xmp_free_context(c);

    // Most notes lie where the analyser's bars are (46..83).
    NoteTable table;
    ASSERT_TRUE(ReadNoteTable(b.data, static_cast<std::int32_t>(b.size), &table));
    int notes = 0, inRange = 0;
    for (std::size_t o = 0; o < table.orders.size(); ++o)
        for (int r = 0; r < 256; ++r)
            for (int ch = 0; ch < 4; ++ch) {
                // The low byte of an entry is the note. Empty cells and key-offs are not notes and
                // must not weigh on the share computed below.
                const int n = NoteTableEntry(table, static_cast<int>(o), r, ch) & 0xFF;
                if (n == 0 || n == kNoteKeyOff) continue;
                ++notes;
                inRange += n >= 46 && n <= 83;
            }
    EXPECT_GT(notes, 300);
    // More than 70 percent, in whole numbers. With 400 notes, 281 in range pass (2810 > 2800) and
    // 280 do not.
    EXPECT_GT(inRange * 10, notes * 7) << inRange << " of " << notes;
}

TEST_P(BuiltInModule, AMinutePlaysWithoutGapsOrClipping) {
    // The clock, the recording and the output are switched over before PlayModule, so the piece is
    // captured from its start and time moves only by the steps below.
    UseVirtualClock(true);
    SetVirtualAudioRecording(true);
    UseVirtualAudioForModules();
    PlayModule(GetParam());
    EXPECT_EQ(ModuleChannels(), 4);

    std::set<int> bars;
    // 3600 steps of 1/60 s make the minute, without waiting for real time.
    for (int frame = 0; frame < 60 * 60; ++frame) {
        AdvanceVirtualClock(1.0 / 60);
        for (int ch = 0; ch < ModuleChannels(); ++ch) {
            // Notes 46..83 map to bars 1..38. Note 60 gives bar 15, and a channel with no note
            // gives -45, which the range check drops.
            const int b = (ModuleNoteAt(ch) & 0xFF) - 45;
            if (b > 0 && b < 39) bars.insert(b);
        }
    }
    ModuleStop();
    ModuleFree();
    EXPECT_GE(bars.size(), 15u) << "the analyser's bars move across the row";
    EXPECT_EQ(ModuleUnderruns(), 0);

    std::int64_t frames = 0;
    const std::int16_t* pcm = VirtualAudioRecording(&frames);
    // A minute is 2,646,000 frames. One frame less is accepted, because 1.0 / 60 is not exact in
    // binary and its rounding adds up over 3600 steps.
    ASSERT_GE(frames, 60 * 44100 - 1);
    double sum = 0, quietest = 1e9;
    int peak = 0;
    const int window = 44100 / 4;
    for (std::int64_t w = 0; w + window <= frames; w += window) {
        double ws = 0;
        // The recording is interleaved stereo, so i counts single values, two per frame. That is
        // why the mean below divides by window * 2.
        for (std::int64_t i = w * 2; i < (w + window) * 2; ++i) {
            const int v = pcm[i];
            ws += static_cast<double>(v) * v;
            peak = std::max(peak, std::abs(v));
        }
        sum += ws;
        quietest = std::min(quietest, std::sqrt(ws / (window * 2)));
    }
    const double rms = std::sqrt(sum / (static_cast<double>(frames) * 2));
    std::printf("module %d: peak %.1f dBFS, RMS %.1f dBFS, quietest quarter second %.1f dBFS\n", GetParam(),
                20 * std::log10(peak / 32768.0), 20 * std::log10(rms / 32768.0), 20 * std::log10(quietest / 32768.0));
    // No whole-mix hole: every 10 ms (stepped by 1 ms) lies within 30 dB of the minute's median.
    {
        const std::int64_t win = 441, step = 44;
        // Entry i holds the energy of the first i frames, hence one entry more than there are
        // frames. The energy of a 10 ms window is then a single subtraction instead of 441
        // additions.
        std::vector<double> prefix(static_cast<std::size_t>(frames) + 1, 0.0);
        for (std::int64_t i = 0; i < frames; ++i) {
            // Measured on the average of both sides, so a sound on one side alone still fills a
            // window.
            const double m = (pcm[2 * i] + pcm[2 * i + 1]) * 0.5;
            prefix[static_cast<std::size_t>(i) + 1] = prefix[static_cast<std::size_t>(i)] + m * m;
        }
        std::vector<double> levels;
        for (std::int64_t w = 0; w + win <= frames; w += step)
            levels.push_back(prefix[static_cast<std::size_t>(w + win)] - prefix[static_cast<std::size_t>(w)]);
        // nth_element reorders its input. It works on a copy because levels must stay in time
        // order to tell where the first hole lies.
        std::vector<double> sorted = levels;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        const double floor = sorted[sorted.size() / 2] * 1e-3;  // 30 dB under the median, in power
        int holes = 0;
        double firstAt = -1;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            // In a wholly silent recording the floor is 0 and no window falls below it. The RMS
            // check further down is what fails then.
            if (levels[i] >= floor) continue;
            // The window's index becomes its start time: index 1000 is frame 44000, or about 1.00
            // s.
            if (firstAt < 0) firstAt = static_cast<double>(i * step) / 44100;
            ++holes;
        }
        EXPECT_EQ(holes, 0) << "the whole mix drops out, first at " << firstAt << " s";
    }

    // Panned apart, the channels make a stereo picture: left and right are not one signal.
    double ll = 0, rr = 0, lr = 0;
    for (std::int64_t i = 0; i < frames; ++i) {
        const double l = pcm[2 * i], r = pcm[2 * i + 1];
        ll += l * l, rr += r * r, lr += l * r;
    }
    // Equal sides give about 1 and unrelated sides about 0. The added 1 keeps silence from
    // dividing zero by zero.
    const double correlation = lr / std::sqrt(ll * rr + 1);
    std::printf("module %d: left/right correlation %.2f\n", GetParam(), correlation);
    EXPECT_LT(correlation, 0.85) << "nearly mono";
    EXPECT_LT(peak, 32000) << "clipping";
    // In sample values the limits are an RMS above about 983 for the minute and above about 131
    // for its quietest quarter second.
    EXPECT_GT(rms, 32768 * 0.03) << "too quiet";
    EXPECT_GT(quietest, 32768 * 0.004) << "a silent gap";
    // These switches outlive the test, so they are put back for whatever runs next in the same
    // process.
    SetVirtualAudioRecording(false);
    UseVirtualClock(false);
}

// Each module has its own instruments, and no looped sample clicks at its join or starts on a step.
TEST(BuiltInModules, OwnSamplesThatLoopCleanly) {
    // Keyed by the complete decoded data, so one module may repeat a sample but two modules may
    // not share one. An empty sample counts as data too.
    std::map<std::vector<std::int32_t>, int> owner;  // sample data -> module
    for (int k = 1; k <= 4; ++k) {
        const Blob b = ModuleImage(k);
        ASSERT_NE(b.data, nullptr);
        const std::vector<Sample> samples = ReadSamples(b.data, b.size);
        EXPECT_GE(samples.size(), 8u) << "module " << k;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const Sample& s = samples[i];
            // emplace leaves an existing entry alone, so on a clash it->second is the module that
            // had the sample first.
            const auto [it, fresh] = owner.emplace(s.frames, k);
            EXPECT_TRUE(fresh || it->second == k)
                << "module " << k << " sample " << i << " is one of module " << it->second << "'s";
            // Unlooped samples, loops of a single frame and loops that reach past the data have no
            // join to measure.
            if (s.loopLength < 2 || s.loopStart + s.loopLength > s.frames.size()) continue;
            // The step from the loop's last frame back to its first is no larger than the steps inside.
            int inner = 0;
            for (std::size_t f = s.loopStart + 1; f < s.loopStart + s.loopLength; ++f)
                inner = std::max(inner, std::abs(s.frames[f] - s.frames[f - 1]));
            const int join = std::abs(s.frames[s.loopStart] - s.frames[s.loopStart + s.loopLength - 1]);
            // The allowance grows with the sound, and the 64 leaves room for nearly flat loops. A
            // largest inner step of 800 allows a join of 800 + 100 + 64 = 964.
            EXPECT_LE(join, inner + inner / 8 + 64) << "module " << k << " sample " << i << " clicks at its loop";
            if (s.loopStart == 0) {
                // On the 16-bit scale an 8-bit sample may start at 3 at most (768), since 4
                // already gives 1024.
                EXPECT_LT(std::abs(s.frames[0]), 800) << "module " << k << " sample " << i << " starts on a step";
            }
        }
    }
}

namespace {
// Writes the lowest byte first on any host: 44100 in four bytes is 44 AC 00 00.
void PutLe(std::FILE* f, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}
}  // namespace

// Not a check: with VQM_XM_RENDER_DIR set, writes one full pass of each module, as the program
// plays it, to DIR/moduleK.wav for listening and for the analysis tools.
TEST_P(BuiltInModule, RendersToWavWhenAsked) {
    const char* dir = std::getenv("VQM_XM_RENDER_DIR");
    // GTEST_SKIP returns from the test, so nothing is rendered without the variable.
    if (!dir) GTEST_SKIP() << "VQM_XM_RENDER_DIR not set";
    const std::vector<std::int16_t> pcm = RenderModulePass(GetParam());
    const std::int64_t frames = static_cast<std::int64_t>(pcm.size() / 2);
    const double seconds = frames / 44100.0;
    const std::string path = std::string(dir) + "/module" + std::to_string(GetParam()) + ".wav";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    // A stereo frame of 16-bit samples takes 4 bytes. The size field in the WAV header is 32 bits
    // wide, hence the cast.
    const std::uint32_t bytes = static_cast<std::uint32_t>(frames * 4);
    std::fputs("RIFF", f);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    PutLe(f, 36 + bytes, 4);
    std::fputs("WAVEfmt ", f);
    // The format chunk holds 16 bytes: PCM, two channels, frame rate, bytes per second (176400),
    // bytes per frame and bits per sample.
    PutLe(f, 16, 4);
    PutLe(f, 1, 2);
    PutLe(f, 2, 2);
    PutLe(f, 44100, 4);
    PutLe(f, 44100 * 4, 4);
    PutLe(f, 4, 2);
    PutLe(f, 16, 2);
    std::fputs("data", f);
    PutLe(f, bytes, 4);
    // Going through uint16_t keeps the two's complement bits and stops sign extension: -2 is
    // written as FE FF.
    for (std::int64_t i = 0; i < frames * 2; ++i) PutLe(f, static_cast<std::uint16_t>(pcm[i]), 2);
    std::fclose(f);
    std::printf("module %d: %.1f s to %s\n", GetParam(), seconds, path.c_str());
}

// Each value runs all the TEST_P cases above once. A further module needs its number here, an
// entry in kModuleCredits, and a higher limit in OwnSamplesThatLoopCleanly.
INSTANTIATE_TEST_SUITE_P(Modules, BuiltInModule, ::testing::Values(1, 2, 3, 4));
