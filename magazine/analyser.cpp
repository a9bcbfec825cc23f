#include "magazine/analyser.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "display/frame.h"
#include "magazine/skins.h"
#include "music/module_player.h"

double spectrumBars[kSpectrumBarCount];
std::uint32_t spectrumRamps[2][kSpectrumBaseRow + 1];

namespace {
constexpr int kTopLimit = 131;
constexpr int kFallBack = 2;
constexpr int kFirstX = 157;
constexpr int kPitch = 12;
constexpr int kBarWidth = 11;
constexpr int kFirstHitNote = 45;  // note 46 lifts bar 1

// Rows 135..147, brightest at the top; rows 131..134 stay black.
constexpr std::uint32_t kGrungeRamp[13] = {0xEEBB33, 0xDDAA33, 0xCC9933, 0xBB8833, 0xAA7733, 0x996622, 0x885522,
                                           0x774422, 0x663322, 0x552211, 0x441111, 0x331111, 0x221111};
constexpr std::uint32_t kCarbonRamp[13] = {0x33BBEE, 0x33AADD, 0x3399CC, 0x3388BB, 0x3377AA, 0x226699, 0x225588,
                                           0x224477, 0x223366, 0x221155, 0x111144, 0x111133, 0x111122};
}  // namespace

void FillSpectrumRamps() {
    for (auto& ramp : spectrumRamps) std::fill(std::begin(ramp), std::end(ramp), 0u);
    for (int k = 0; k < 13; ++k) {
        spectrumRamps[0][135 + k] = kGrungeRamp[k];
        spectrumRamps[1][135 + k] = kCarbonRamp[k];
    }
}

void SetUpSpectrum() { std::fill(std::begin(spectrumBars), std::end(spectrumBars), double(kSpectrumBaseRow)); }

void HitSpectrumNote(std::uint16_t cell) {
    const int b = (cell & 0xFF) - kFirstHitNote;
    if (b <= 0 || b >= kSpectrumBarCount - 1) return;
    spectrumBars[b] -= 4;
    spectrumBars[b - 1] -= 3;
    spectrumBars[b + 1] -= 3;
}

void DrawSpectrumBars(int skin) {
    const std::uint32_t* ramp = spectrumRamps[SkinSlot(skin)];
    const int shift = skin == 2 ? 2 : 0;  // Carbon's header sits two rows lower
    int x = kFirstX;
    for (double& bar : spectrumBars) {
        if (bar < kTopLimit) bar = kTopLimit;
        if (bar <= kSpectrumBaseRow) bar += kFallBack;
        for (int y = static_cast<int>(std::floor(bar)); y <= kSpectrumBaseRow; ++y)
            std::fill_n(frameBuffer + (y + shift) * kFrameWidth + x + 1, kBarWidth, ramp[y]);
        x += kPitch;
    }
}

void UpdateAndDrawSpectrum(int skin) {
    for (std::int32_t ch = 0; ch < ModuleChannels(); ++ch) HitSpectrumNote(ModuleNoteAt(ch));
    DrawSpectrumBars(skin);
}
