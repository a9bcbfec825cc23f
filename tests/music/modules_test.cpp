// The four built-in modules: their format, their names, and how they sound over a minute.
#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "content/assets.h"
#include "content/credits.h"
#include "display/runtime.h"
#include "music/module_player.h"
#include "music/note_table.h"

namespace {
unsigned Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
unsigned Le32(const unsigned char* p) { return Le16(p) | (Le16(p + 2) << 16); }

class BuiltInModule : public ::testing::TestWithParam<int> {};
}  // namespace

TEST_P(BuiltInModule, HasTheIssueFormat) {
    const Blob b = ModuleImage(GetParam());
    ASSERT_NE(b.data, nullptr);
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
    const std::string title = kModuleCredits[GetParam() - 1].title;
    EXPECT_EQ(std::string(info.mod->name), title.substr(0, 20));
    EXPECT_EQ(info.mod->ins, 31);
    EXPECT_EQ(info.mod->chn, 4);

    // Two to four minutes, and at its end the song starts again from the first order.
    ASSERT_EQ(xmp_start_player(c, 44100, 0), 0);
    xmp_frame_info fi;
    xmp_get_frame_info(c, &fi);
    EXPECT_GE(fi.total_time, 120000);
    EXPECT_LE(fi.total_time, 240000);
    int lastPos = 0;
    while (xmp_play_frame(c) == 0) {
        xmp_get_frame_info(c, &fi);
        if (fi.loop_count > 0) break;
        lastPos = fi.pos;
    }
    EXPECT_EQ(fi.pos, 0) << "loops to its start";
    EXPECT_EQ(lastPos, info.mod->len - 1) << "plays every order before looping";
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
                const int n = NoteTableEntry(table, static_cast<int>(o), r, ch) & 0xFF;
                if (n == 0 || n == kNoteKeyOff) continue;
                ++notes;
                inRange += n >= 46 && n <= 83;
            }
    EXPECT_GT(notes, 300);
    EXPECT_GT(inRange * 10, notes * 7) << inRange << " of " << notes;
}

TEST_P(BuiltInModule, AMinutePlaysWithoutGapsOrClipping) {
    UseVirtualClock(true);
    SetVirtualAudioRecording(true);
    UseVirtualAudioForModules();
    PlayModule(GetParam());
    EXPECT_EQ(ModuleChannels(), 4);

    std::set<int> bars;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        AdvanceVirtualClock(1.0 / 60);
        for (int ch = 0; ch < ModuleChannels(); ++ch) {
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
    ASSERT_GE(frames, 60 * 44100 - 1);
    double sum = 0, quietest = 1e9;
    int peak = 0;
    const int window = 44100 / 4;
    for (std::int64_t w = 0; w + window <= frames; w += window) {
        double ws = 0;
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
    EXPECT_LT(peak, 32000) << "clipping";
    EXPECT_GT(rms, 32768 * 0.03) << "too quiet";
    EXPECT_GT(quietest, 32768 * 0.004) << "a silent gap";
    SetVirtualAudioRecording(false);
    UseVirtualClock(false);
}

INSTANTIATE_TEST_SUITE_P(Modules, BuiltInModule, ::testing::Values(1, 2, 3, 4));
