/*
 * Turns the notes of the playing module into a row of falling bars. A bar is stored as the screen
 * row of its top, so lifting it means subtracting. An update applies the hits of every channel
 * first, then limits, drops and paints the bars in one pass. The ramps and resting rows have to be
 * set up before the first update.
 */
#include "magazine/analyser.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "display/frame.h"
#include "magazine/skins.h"
#include "music/module_player.h"

double spectrumBars[kSpectrumBarCount];
std::uint32_t spectrumRamps[kSkinCount][kSpectrumBaseRow + 1];

namespace {
constexpr int kTopLimit = 131;
constexpr int kFallBack = 2;
constexpr int kFirstX = 157;
constexpr int kPitch = 12;
constexpr int kBarWidth = 11;
constexpr int kFirstHitNote = 45;                                        // note 46 lifts bar 1
constexpr int kFirstRampRow = kSpectrumBaseRow - kSpectrumRampRows + 1;  // rows 131..134 stay black
}  // namespace

void FillSpectrumRamps() {
    for (auto& ramp : spectrumRamps) std::fill(std::begin(ramp), std::end(ramp), 0u);
    for (int s = 0; s < kSkinCount; ++s)
        for (int k = 0; k < kSpectrumRampRows; ++k) spectrumRamps[s][kFirstRampRow + k] = kSkins[s].spectrumRamp[k];
}

void SetUpSpectrum() { std::fill(std::begin(spectrumBars), std::end(spectrumBars), double(kSpectrumBaseRow)); }

// Only notes 46 to 83 count, so both neighbours exist: note 46 gives b = 1 and touches bars 0 to
// 2.
void HitSpectrumNote(std::uint16_t cell) {
    const int b = (cell & 0xFF) - kFirstHitNote;
    if (b <= 0 || b >= kSpectrumBarCount - 1) return;
    spectrumBars[b] -= 4;
    spectrumBars[b - 1] -= 3;
    spectrumBars[b + 1] -= 3;
}

void DrawSpectrumBars(int skin) {
    const std::uint32_t* ramp = spectrumRamps[SkinSlot(skin)];
    const int shift = SkinOf(skin).spectrumShift;  // Carbon's header sits two rows lower
    int x = kFirstX;
    for (double& bar : spectrumBars) {
        if (bar < kTopLimit) bar = kTopLimit;
        // A bar below the base row stops falling and paints nothing: 147 rests at 149, and a
        // centre hit then gives 145, lowered here to 147, one visible row.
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
