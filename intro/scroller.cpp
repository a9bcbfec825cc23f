/*
 * Slides a long message leftwards along a moving wave and draws a dimmer, upside-down copy of it
 * below. Each frame ComputeWaveTables must run first: it sets the rows for every screen column
 * and, on its first call, builds both colour tables. StepAndDrawScroller then advances the shared
 * scrollerState and passes a window of the message to DrawScrollText, which finds the glyphs, and
 * DrawWaveGlyph plots them column by column. The font's column bits must have been built before
 * that, or nothing shows.
 */
#include "intro/scroller.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "content/program_state.h"
#include "display/frame.h"
#include "display/runtime.h"

ScrollerState scrollerState = {1, 0.0};
std::string scrollerMessage;
int waveTop[kWaveColumns];
// Despite the name, this is the first row of the mirrored glyph in each column; its pixels run
// downwards from there.
int waveBottom[kWaveColumns];
// Both gradients are indexed by screen row, not glyph row, so the colours stand still while the
// letters ride through them.
std::uint32_t scrollGradient[kGradientRows];
std::uint32_t mirrorGradient[kGradientRows];

namespace {
constexpr double kWaveStep = 0.00873055555555556;
// Lower case is free to serve as a marker because the rest of the message is upper case.
constexpr char kPauseMarker = 'a';
constexpr double kPauseSeconds = 4;
// Staying below the 32-pixel glyph width means a slow frame crosses at most one character, so no
// pause marker is jumped over.
constexpr double kMaxStep = 5;
// The mirror stops short of the bottom edge: it never writes row 599.
constexpr int kMirrorLastRow = 597;

bool gradientsReady = false;

// Swaps neighbouring bits, then pairs, nibbles, bytes and halves, so bit 0 trades places with bit
// 31. On a font column this turns the glyph upside down.
std::uint32_t Reversed(std::uint32_t v) {
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}

// Also keeps an 'a' in the composer's name from acting as a pause marker. Null gives an empty
// string.
std::string Upper(const char* s) {
    std::string out = s ? s : "";
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Neither gradient depends on time, so they are made once.
void ComputeScrollerGradients() {
    for (int i = 0; i < kGradientRows; ++i) {
        // Values stay within 50..250, so each channel fits its byte and the packing below cannot
        // carry into the next one.
        const std::uint32_t red = static_cast<std::uint32_t>(Nearest(100 * std::sin(i * kGradientStep) + 150));
        const std::uint32_t green = static_cast<std::uint32_t>(Nearest(100 * std::sin((i + 50) * kGradientStep) + 150));
        const std::uint32_t blue = static_cast<std::uint32_t>(Nearest(100 * std::sin((i + 100) * kGradientStep) + 150));
        scrollGradient[i] = red * 65536 + green * 256 + blue;
    }
    // Full strength down to row 521, then fading out to black by row 588.
    double amplitude = 1.0;
    for (int i = 0; i < kGradientRows; ++i) {
        const auto red =
            static_cast<std::uint32_t>(std::floor((50 * std::sin((-10 - i) * kGradientStep) + 100) * amplitude));
        const auto green =
            static_cast<std::uint32_t>(std::floor((50 * std::sin((-90 - i) * kGradientStep) + 100) * amplitude));
        const auto blue =
            static_cast<std::uint32_t>(std::floor((50 * std::sin((-170 - i) * kGradientStep) + 100) * amplitude));
        mirrorGradient[i] = red * 65536 + green * 256 + blue;
        // Lowered after use: row 522 is the first dimmed one, at 0.985.
        if (i > 520) amplitude -= 0.015;
        // Without the clamp a channel would turn negative, and converting that to unsigned is
        // undefined.
        if (amplitude < 0) amplitude = 0;
    }
    gradientsReady = true;
}
}  // namespace

std::string AssembleScrollerMessage(const char* composer) {
    const std::string name = Upper(composer);
    std::string m;
    // More blanks than fit across the screen, so the text enters from the right edge.
    m.append(66, ' ');
    m += "a     ** WELCOME **        ";
    m.append(46, '-');
    m += " ";
    m += "aTHE VARNHOLTQUILLMERE 40 ";
    m += " ------------------ RELEASED BY THE VARNHOLTQUILLMERE STAFF ON 21 MARCH IN 2010!! ------------------ ";
    m += "THIS TIME I BRING YOU:     ";
    m += "12 CLASSIC SID TUNES BY ";
    m += name;
    m += "! ----- ";
    m += "ANOTHER BUNCH OF LETTERS TO THE EDITOR! ----- ";
    m += "ALLWAYS THE BEST IN SCENE STATS! ----- ";
    m += "FOUR HANDPICKED TUNES FOR YOU! ----- ";
    m += "TWO SKINS TO CHOOSE FROM!      ";
    m += "AND SO MUCH MORE............              ";
    m += "INTRO CREDITS ----- MUSIC BY: ";
    m += "a";
    m.append(5, ' ');
    m += "*";
    m += name;
    m += "!*";
    m.append(7, ' ');
    m += "PROGRAMMING BY: ";
    m += "a      *HALVERGOST*       ";
    m += "SID REPLAY ROUTINE BY: ";
    m += "a     *QUENDARILLOX*      ";
    m += " PLEASE PRESS THE -LEFT MOUSE- BUTTON OR -ESCAPE- TO BEGIN   ----   WE HOPE YOU ENJOY IT   ";
    m.append(3, ' ');
    m.append(55, '*');
    return m;
}

void ResetScroller() { scrollerState = {1, 0.0}; }

void ComputeWaveTables() {
    const double t = tickClock;
    // Columns pair up (0 alone, then 1-2, 3-4, ...), so each curve value serves two columns.
    for (int j = 0; j <= kWaveColumns / 2; ++j) {
        // The phases move the two waves right by 5 and 8 columns per tick, as j counts column
        // pairs.
        const double a = std::sin(1.5 * kWaveStep * (j - 2.5 * t));
        const double b = std::sin(kWaveStep * (j - 4 * t));
        const int top = Nearest(100 * a + 73 * b + 310);
        // The signs are opposite to those of the top curve, so text and mirror approach and part.
        // With a and b both 1 the rows are 483 and 514, so the text's last row meets the mirror's
        // first.
        const int bottom = Nearest(592 - (30 * a + 48 * b));
        for (int i = j == 0 ? 0 : 2 * j - 1; i <= 2 * j && i < kWaveColumns; ++i) {
            waveTop[i] = top;
            waveBottom[i] = bottom;
        }
    }
    if (!gradientsReady) ComputeScrollerGradients();
}

void StepAndDrawScroller() {
    ScrollerState& s = scrollerState;
    const int length = static_cast<int>(scrollerMessage.size());
    const double step = frameStep < kMaxStep ? frameStep : kMaxStep;
    const double now = CurrentTime();
    // During a pause the offset is frozen, so the marker is not tested again and cannot restart
    // the pause.
    if (now > scrollerPauseUntil) s.offset -= step;
    if (s.offset < -32) {
        s.position += 1;
        // Past the end there is no character to test; the wrap to 1 skips the test as well.
        if (s.position <= length && scrollerMessage[s.position - 1] == kPauseMarker)
            scrollerPauseUntil = now + kPauseSeconds;
        if (s.position > length) s.position = 1;
        // Adding 32 instead of setting 0 keeps the motion even: -30 less a step of 5 gives -35,
        // which becomes -3 for the next character.
        s.offset += 32;
    }
    // Catches an empty message, and keeps substr from throwing on a position beyond the end.
    if (s.position < 1 || s.position > length) return;
    // Near the end substr returns fewer characters, so the tail slides out before the wrap. Floor
    // matters for negative offsets: -0.5 must give -1, where a plain cast would give 0.
    DrawScrollText(scrollerMessage.substr(s.position - 1, kScrollerWindow), static_cast<int>(std::floor(s.offset)));
}

void DrawScrollText(const std::string& text, int x) {
    for (char c : text) {
        // A pause marker shows as a blank.
        const int u = c == kPauseMarker ? 0 : GlyphColumn(c);
        // A character without a glyph takes no width; the next one closes up.
        if (u < 0) continue;
        DrawWaveGlyph(u, x);
        x += 32;
    }
}

void DrawWaveGlyph(int u, int x) {
    if (u < 0 || u + 32 > kBigFontWidth) return;
    // Faces only in columns 1..798; a pass covers the whole glyph before the next one starts.
    const int first = x >= 1 ? 0 : 1 - x;
    // The spare column on either side takes the edges drawn at sx - 1 and sx + 1, which would
    // otherwise spill into a neighbouring row. At x = 780, last is 18, which is column 798.
    const int last = x + 31 <= kFrameWidth - 2 ? 31 : kFrameWidth - 2 - x;
    if (first > last) return;
    std::uint32_t* fb = frameBuffer;

    for (int c = first; c <= last; ++c) {
        const int sx = x + c, yb = waveBottom[sx];
        // Bit i stands for row yb + i. With yb = 592 only bits 0..5 survive, rows 592..597; the
        // second mask keeps row + 20 inside the gradient.
        const std::uint32_t rows = BitsWithin(yb, 0, kMirrorLastRow) & BitsWithin(yb + 20, 0, kGradientRows - 1);
        // Clearing the lowest set bit each round visits just the set pixels, from the top down.
        for (std::uint32_t m = Reversed(bigFontColumnBits[u + c]) & rows; m; m &= m - 1) {
            const int row = yb + std::countr_zero(m);
            fb[(row + 1) * kFrameWidth + sx + 1] = mirrorGradient[row + 20];
        }
    }
    // The upper left edge takes its colour from 20 rows higher, so it is still faintly visible
    // where the face has faded to black.
    for (int c = first; c <= last; ++c) {
        const int sx = x + c, yb = waveBottom[sx];
        const std::uint32_t rows = BitsWithin(yb, 0, kMirrorLastRow) & BitsWithin(yb - 1, 0, kFrameHeight - 1) &
                                   BitsWithin(yb - 20, 0, kGradientRows - 1);
        for (std::uint32_t m = Reversed(bigFontColumnBits[u + c]) & rows; m; m &= m - 1) {
            const int row = yb + std::countr_zero(m);
            fb[(row - 1) * kFrameWidth + sx - 1] = mirrorGradient[row - 20];
        }
    }
    for (int c = first; c <= last; ++c) {
        const int sx = x + c, yb = waveBottom[sx];
        const std::uint32_t rows = BitsWithin(yb, 0, kMirrorLastRow);
        for (std::uint32_t m = Reversed(bigFontColumnBits[u + c]) & rows; m; m &= m - 1) {
            const int row = yb + std::countr_zero(m);
            fb[row * kFrameWidth + sx] = mirrorGradient[row];
        }
    }

    // The upright text comes after the mirror, so it wins where the two touch. Its layers are
    // shadow, highlight, then face.
    for (int c = first; c <= last; ++c) {
        const int sx = x + c, yt = waveTop[sx];
        // The mask is taken from yt + 1, the row actually written, so the shadow is clipped by its
        // own position and not by the face's.
        for (std::uint32_t m = bigFontColumnBits[u + c] & BitsWithin(yt + 1, 0, kFrameHeight - 1); m; m &= m - 1)
            fb[(yt + std::countr_zero(m) + 1) * kFrameWidth + sx + 1] = 0x444444;
    }
    for (int c = first; c <= last; ++c) {
        const int sx = x + c, yt = waveTop[sx];
        for (std::uint32_t m = bigFontColumnBits[u + c] & BitsWithin(yt - 1, 0, kFrameHeight - 1); m; m &= m - 1)
            fb[(yt + std::countr_zero(m) - 1) * kFrameWidth + sx - 1] = 0xFFFFFF;
    }
    for (int c = first; c <= last; ++c) {
        const int sx = x + c, yt = waveTop[sx];
        for (std::uint32_t m = bigFontColumnBits[u + c] & BitsWithin(yt, 0, kFrameHeight - 1); m; m &= m - 1) {
            const int row = yt + std::countr_zero(m);
            // The row mask also bounds this index, as the gradient has more rows than the frame.
            fb[row * kFrameWidth + sx] = scrollGradient[row];
        }
    }
}
