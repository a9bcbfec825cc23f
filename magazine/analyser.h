#pragma once
// The row of 40 note-driven bars in the magazine screen's header, above the text page.
#include <cstdint>

#include "magazine/skin_table.h"

inline constexpr int kSpectrumBarCount = 40;
inline constexpr int kSpectrumBaseRow = 147;
extern double spectrumBars[kSpectrumBarCount];                         // screen row of each bar's top
extern std::uint32_t spectrumRamps[kSkinCount][kSpectrumBaseRow + 1];  // [SkinSlot(skin)][screen row]

// Start-up.
void FillSpectrumRamps();
void SetUpSpectrum();

// Once per magazine frame while the music plays: the notes of the audible row lift their bars,
// then every bar falls back and is drawn with the ramp of `skin` (1 Grunge, 2 Carbon).
void UpdateAndDrawSpectrum(int skin);
// Its two halves: one pattern cell (note in the low byte) lifts its bars; the bars are drawn.
void HitSpectrumNote(std::uint16_t cell);
void DrawSpectrumBars(int skin);
