/*
 * Turns rows of 0x00RRGGBB pixels into the byte layout of a surface, either at the same size or
 * scaled with blended edges. SelectRowConverter picks one row function by depth and masks, and
 * ConvertFrame or ConvertFrameSharp then calls it through the pointer for each row it needs. With
 * SSE2 the public row functions do whole blocks and hand the remainder to the scalar form, so both
 * must yield the same bytes for a pixel. For the sharp path, PlanSharpScaling must first size the
 * work rows, which ConvertFrameSharp then overwrites on each call, so one SharpScaling cannot
 * serve two calls at once.
 */
#include "display/convert.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__)
#include <tmmintrin.h>
// The SSSE3 path needs the target attribute and the CPU builtins of GCC-compatible compilers, so
// SSE2 alone does not enable it.
#define VQM_HAVE_SSSE3_PATH 1
#endif

// The reference forms stay one pixel at a time: the compiler is told not to vectorise them.
#if defined(__GNUC__) && !defined(__clang__)
#define VQM_SCALAR __attribute__((optimize("no-tree-vectorize", "no-tree-loop-distribute-patterns")))
#else
#define VQM_SCALAR
#endif

namespace {
// Writes the low byte first whatever the host's byte order, and byte by byte, so the destination
// needs no alignment. The index counts pixels, not bytes.
void Store16(std::uint8_t* o, std::int32_t i, std::uint32_t v) {
    o[2 * i] = static_cast<std::uint8_t>(v);
    o[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint32_t Red(std::uint32_t p) { return (p >> 16) & 0xFF; }
std::uint32_t Green(std::uint32_t p) { return (p >> 8) & 0xFF; }
std::uint32_t Blue(std::uint32_t p) { return p & 0xFF; }
}  // namespace

namespace scalar {
// memcpy per pixel lets the destination start at an address not aligned to four bytes. The top
// byte is carried over as it is, unlike in Swap32, which clears it.
VQM_SCALAR void Copy32(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    for (std::int32_t i = 0; i < n; ++i) std::memcpy(o + 4 * i, s + i, 4);
}
VQM_SCALAR void Swap32(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t v = Blue(s[i]) * 65536 + Green(s[i]) * 256 + Red(s[i]);
        std::memcpy(o + 4 * i, &v, 4);
    }
}
// Writes exactly three bytes per pixel, blue first: 0x00112233 becomes 33 22 11. Nothing is
// written beyond byte 3n, so the surface needs no slack after the row.
VQM_SCALAR void Pack24(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    for (std::int32_t i = 0; i < n; ++i) {
        o[3 * i] = static_cast<std::uint8_t>(Blue(s[i]));
        o[3 * i + 1] = static_cast<std::uint8_t>(Green(s[i]));
        o[3 * i + 2] = static_cast<std::uint8_t>(Red(s[i]));
    }
}
VQM_SCALAR void Pack24Swapped(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    for (std::int32_t i = 0; i < n; ++i) {
        o[3 * i] = static_cast<std::uint8_t>(Red(s[i]));
        o[3 * i + 1] = static_cast<std::uint8_t>(Green(s[i]));
        o[3 * i + 2] = static_cast<std::uint8_t>(Blue(s[i]));
    }
}
// Drops the low bits of each channel without rounding. For 0x00FF8040, red gives 31 × 2048, green
// 32 × 32 and blue 8, in sum 64520 or 0xFC08, stored as 08 FC.
VQM_SCALAR void To565(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    for (std::int32_t i = 0; i < n; ++i)
        Store16(o, i, (Red(s[i]) >> 3) * 2048 + (Green(s[i]) >> 2) * 32 + (Blue(s[i]) >> 3));
}
VQM_SCALAR void To565Swapped(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    for (std::int32_t i = 0; i < n; ++i)
        Store16(o, i, (Blue(s[i]) >> 3) * 2048 + (Green(s[i]) >> 2) * 32 + (Red(s[i]) >> 3));
}
// Green keeps five bits here, not six, so red moves down to a factor of 1024 and bit 15 stays 0.
VQM_SCALAR void To555(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    for (std::int32_t i = 0; i < n; ++i)
        Store16(o, i, (Red(s[i]) >> 3) * 1024 + (Green(s[i]) >> 3) * 32 + (Blue(s[i]) >> 3));
}
VQM_SCALAR void To555Swapped(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    for (std::int32_t i = 0; i < n; ++i)
        Store16(o, i, (Blue(s[i]) >> 3) * 1024 + (Green(s[i]) >> 3) * 32 + (Red(s[i]) >> 3));
}
}  // namespace scalar

#if defined(__SSE2__)
namespace {
// Unaligned loads and stores, because a row may start anywhere and the block loops step through
// the destination in units that need not keep 16-byte alignment.
inline __m128i Load(const std::uint32_t* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }
inline void Store(std::uint8_t* d, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v); }
inline __m128i Mask(std::uint32_t m) { return _mm_set1_epi32(static_cast<int>(m)); }

// 0x00RRGGBB to 0x00BBGGRR: swap the bytes of each 16-bit half (RR00 BBGG), swap the halves
// (BBGG RR00), shift down one byte.
inline __m128i Swap(__m128i p) {
    // A set top byte ends up lowest after the two swaps and falls out in the final shift, which
    // matches the scalar form.
    const __m128i bytes = _mm_or_si128(_mm_slli_epi16(p, 8), _mm_srli_epi16(p, 8));
    const __m128i halves = _mm_shufflehi_epi16(_mm_shufflelo_epi16(bytes, 0xB1), 0xB1);
    return _mm_srli_epi32(halves, 8);
}

// Packs two registers of 32-bit lanes holding 16-bit values into eight 16-bit pixels; the sign
// extension first keeps the saturating pack exact.
inline __m128i Pack16(__m128i lo, __m128i hi) {
    // SSE2's 32-to-16-bit pack saturates as signed: 0xFC08 is 64520 and would come out as 0x7FFF.
    // Sign-extended it is −1016, which fits and packs to the same bits, 0xFC08.
    lo = _mm_srai_epi32(_mm_slli_epi32(lo, 16), 16);
    hi = _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16);
    return _mm_packs_epi32(lo, hi);
}
// Moves a channel so that its top bits land on the target field, then masks off its low bits and
// the neighbouring channels. A negative shift count means a shift to the left.
inline __m128i Channel(__m128i p, int shiftRight, std::uint32_t mask) {
    const __m128i moved = shiftRight >= 0 ? _mm_srli_epi32(p, shiftRight) : _mm_slli_epi32(p, -shiftRight);
    return _mm_and_si128(moved, Mask(mask));
}
// Red's bits 16–23 move to 8–15 and the mask keeps the upper five; green's 8–15 move to 3–10 and
// keep six; blue's top five end at bits 0–4. This is the truncation of scalar::To565, without a
// division or rounding step.
inline __m128i Lanes565(__m128i p) {
    return _mm_or_si128(_mm_or_si128(Channel(p, 8, 0xF800), Channel(p, 5, 0x07E0)), Channel(p, 3, 0x001F));
}
// Blue has to climb from bits 0–7 to 8–15, hence the left shift, while red drops by 19 so that
// only its top five bits reach the lowest field.
inline __m128i Lanes565Swapped(__m128i p) {
    return _mm_or_si128(_mm_or_si128(Channel(p, -8, 0xF800), Channel(p, 5, 0x07E0)), Channel(p, 19, 0x001F));
}
inline __m128i Lanes555(__m128i p) {
    return _mm_or_si128(_mm_or_si128(Channel(p, 9, 0x7C00), Channel(p, 6, 0x03E0)), Channel(p, 3, 0x001F));
}
inline __m128i Lanes555Swapped(__m128i p) {
    return _mm_or_si128(_mm_or_si128(Channel(p, -7, 0x7C00), Channel(p, 6, 0x03E0)), Channel(p, 19, 0x001F));
}

#if defined(VQM_HAVE_SSSE3_PATH)
// SSSE3's byte shuffle packs four pixels in one step and puts their channels in either order on
// the way; with SSE2 alone the same takes about a dozen operations, no faster than the plain form.
const bool haveSsse3 = [] {
    // The detection runs during static initialisation. Until then the flag reads false, so a
    // conversion made by an earlier initialiser takes the plain form.
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();

// Compiled for SSSE3 whatever the build's own flags are, so it may be called only after haveSsse3
// has been tested. Returns the number of pixels done, a multiple of 16, and 0 when n is below 16.
template <bool kSwap>
__attribute__((target("ssse3"))) std::int32_t PackShuffled(const std::uint32_t* s, std::uint8_t* o, std::int32_t n) {
    // In memory a pixel lies as blue, green, red, top byte; the indexes skip every fourth byte. An
    // index of −1 yields a zero byte, so the upper four bytes are empty and neighbours can be
    // merged with OR.
    const __m128i order = kSwap ? _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1)
                                : _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    std::int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_shuffle_epi8(Load(s + i), order);
        const __m128i b = _mm_shuffle_epi8(Load(s + i + 4), order);
        const __m128i c = _mm_shuffle_epi8(Load(s + i + 8), order);
        const __m128i e = _mm_shuffle_epi8(Load(s + i + 12), order);
        // Four registers of 12 useful bytes fill three stores of 16: a with b's first 4, b's last
        // 8 with c's first 8, c's last 4 with e's 12. The 48 bytes are exactly sixteen pixels, so
        // no store runs past the block.
        Store(o + 3 * i, _mm_or_si128(a, _mm_slli_si128(b, 12)));
        Store(o + 3 * i + 16, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        Store(o + 3 * i + 32, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(e, 4)));
    }
    return i;
}
#endif

// The pixels packed in blocks of sixteen; returns how many, the rest is left to the plain form,
// which is all of them on a processor without SSSE3.
template <bool kSwap>
std::int32_t PackBlocks(const std::uint32_t* s, std::uint8_t* o, std::int32_t n) {
#if defined(VQM_HAVE_SSSE3_PATH)
    if (haveSsse3) return PackShuffled<kSwap>(s, o, n);
#endif
    return 0;
}

// Lanes and Tail must describe the same format, as a row is made by both. With n = 21, two blocks
// cover 16 pixels and Tail gets the last 5, starting 32 bytes into the destination.
template <__m128i (*Lanes)(__m128i), void (*Tail)(const std::uint32_t*, void*, std::int32_t)>
void Convert16(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8) Store(o + 2 * i, Pack16(Lanes(Load(s + i)), Lanes(Load(s + i + 4))));
    Tail(s + i, o + 2 * i, n - i);
}
}  // namespace

void Copy32(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    const auto* in = reinterpret_cast<const std::uint8_t*>(s);
    // A negative count must become 0 before the cast, or it would turn into a huge unsigned
    // length.
    const std::size_t bytes = n > 0 ? static_cast<std::size_t>(n) * 4 : 0;
    std::size_t i = 0;
    // Sixteen pixels a turn; a row of 800 pixels is 3200 bytes, or 50 turns with nothing left
    // over.
    for (; i + 64 <= bytes; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 48));
        Store(o + i, a);
        Store(o + i + 16, b);
        Store(o + i + 32, c);
        Store(o + i + 48, e);
    }
    for (; i < bytes; ++i) o[i] = in[i];
}

void Swap32(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) Store(o + 4 * i, Swap(Load(s + i)));
    scalar::Swap32(s + i, o + 4 * i, n - i);
}

void Pack24(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    // The returned count positions the plain form: i pixels further in the source, 3i bytes
    // further in the destination. When it is 0, the plain form does the whole row.
    const std::int32_t i = PackBlocks<false>(s, o, n);
    scalar::Pack24(s + i, o + 3 * i, n - i);
}

void Pack24Swapped(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    const std::int32_t i = PackBlocks<true>(s, o, n);
    scalar::Pack24Swapped(s + i, o + 3 * i, n - i);
}

void To565(const std::uint32_t* s, void* d, std::int32_t n) { Convert16<Lanes565, scalar::To565>(s, d, n); }
void To565Swapped(const std::uint32_t* s, void* d, std::int32_t n) {
    Convert16<Lanes565Swapped, scalar::To565Swapped>(s, d, n);
}
void To555(const std::uint32_t* s, void* d, std::int32_t n) { Convert16<Lanes555, scalar::To555>(s, d, n); }
void To555Swapped(const std::uint32_t* s, void* d, std::int32_t n) {
    Convert16<Lanes555Swapped, scalar::To555Swapped>(s, d, n);
}
#else
// Without SSE2 the plain forms serve.
void Copy32(const std::uint32_t* s, void* d, std::int32_t n) { scalar::Copy32(s, d, n); }
void Swap32(const std::uint32_t* s, void* d, std::int32_t n) { scalar::Swap32(s, d, n); }
void Pack24(const std::uint32_t* s, void* d, std::int32_t n) { scalar::Pack24(s, d, n); }
void Pack24Swapped(const std::uint32_t* s, void* d, std::int32_t n) { scalar::Pack24Swapped(s, d, n); }
void To565(const std::uint32_t* s, void* d, std::int32_t n) { scalar::To565(s, d, n); }
void To565Swapped(const std::uint32_t* s, void* d, std::int32_t n) { scalar::To565Swapped(s, d, n); }
void To555(const std::uint32_t* s, void* d, std::int32_t n) { scalar::To555(s, d, n); }
void To555Swapped(const std::uint32_t* s, void* d, std::int32_t n) { scalar::To555Swapped(s, d, n); }
#endif

// Masks must match bit for bit, so a surface that reports 15 bits for the 555 layout finds
// nothing, as those entries are listed under 16. Test the result for null before passing it on:
// the frame functions call it unchecked.
RowConverter SelectRowConverter(std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    struct Entry {
        std::uint32_t bits, r, g, b;
        RowConverter converter;
    };
    static const Entry kTable[] = {
        {32, 0xFF0000, 0x00FF00, 0x0000FF, Copy32}, {32, 0x0000FF, 0x00FF00, 0xFF0000, Swap32},
        {24, 0xFF0000, 0x00FF00, 0x0000FF, Pack24}, {24, 0x0000FF, 0x00FF00, 0xFF0000, Pack24Swapped},
        {16, 0xF800, 0x07E0, 0x001F, To565},        {16, 0x001F, 0x07E0, 0xF800, To565Swapped},
        {16, 0x7C00, 0x03E0, 0x001F, To555},        {16, 0x001F, 0x03E0, 0x7C00, To555Swapped},
    };
    for (const Entry& e : kTable)
        if (e.bits == bits && e.r == r && e.g == g && e.b == b) return e.converter;
    return nullptr;
}

// Source rows follow each other without gaps, while destination rows are pitch bytes apart;
// padding after a row is left untouched. The offsets are computed in size_t to avoid int overflow.
void ConvertFrame(const std::uint32_t* frame, int width, int height, RowConverter converter, SurfaceRows to) {
    for (int y = 0; y < height; ++y)
        converter(frame + static_cast<std::size_t>(y) * width, to.first + static_cast<std::size_t>(y) * to.pitch,
                  width);
}

namespace {
// a × (256 − w) + b × w, rounded, in each byte of a pixel.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    // Handles two bytes in one multiplication, each with a spare byte above it. The largest sum,
    // 255 × 256 + 128 = 65408, stays below 65536, so nothing carries into the neighbour; this
    // needs w within 0..256. Bytes 100 and 200 with w = 64 give 19200 + 12800 + 128 = 32128, and
    // shifted by 8 that is 125.
    const std::uint32_t rb = ((a & 0x00FF00FFu) * (256 - w) + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8;
    const std::uint32_t ga = (((a >> 8) & 0x00FF00FFu) * (256 - w) + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u) >> 8;
    return (rb & 0x00FF00FFu) | ((ga & 0x00FF00FFu) << 8);
}

// One converted frame row across the screen's columns.
void WidenSharp(const std::uint32_t* in, std::uint32_t* out, const SharpTap* columns, int screenWidth) {
    // At weight 0 the right neighbour is not read, so a tap may name the last pixel of the row.
    // With another weight, source + 1 must lie inside the row too, since columns are not clamped
    // here.
    for (int x = 0; x < screenWidth; ++x) {
        const SharpTap t = columns[x];
        out[x] =
            t.weight == 0 ? in[t.source] : Mix(in[t.source], in[t.source + 1], static_cast<std::uint32_t>(t.weight));
    }
}

// Two widened rows mixed into a screen row.
void MixRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t w, std::uint8_t* out, int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wb = _mm_set1_epi16(static_cast<short>(w));
    const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w));
    const __m128i half = _mm_set1_epi16(128);
    // 16-bit lanes: 255 × 256 + 128 still fits.
    auto mix = [&](__m128i pa, __m128i pb) {
        // The sum can exceed 32767, so the shift must be the logical one; an arithmetic shift
        // would treat bright channels as negative.
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(pa, wa), _mm_mullo_epi16(pb, wb)), half), 8);
    };
    for (; x + 4 <= count; x += 4) {
        const __m128i pa = Load(a + x);
        const __m128i pb = Load(b + x);
        const __m128i lo = mix(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero));
        const __m128i hi = mix(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero));
        // The lanes are already at most 255, so the saturating pack changes nothing and the bytes
        // equal those of Mix.
        Store(out + 4 * x, _mm_packus_epi16(lo, hi));
    }
#endif
    // Finishes the last one to three pixels, or the whole row without SSE2.
    for (; x < count; ++x) {
        const std::uint32_t v = Mix(a[x], b[x], w);
        std::memcpy(out + 4 * x, &v, 4);
    }
}
}  // namespace

SharpScaling PlanSharpScaling(int screenWidth, int screenHeight, int frameWidth, int frameHeight, int prescale) {
    SharpScaling scaling;
    scaling.columns = PlanSharpTaps(screenWidth, frameWidth, prescale);
    scaling.rows = PlanSharpTaps(screenHeight, frameHeight, prescale);
    // A negative width becomes an empty row instead of a huge size. The widened rows take their
    // length from the column taps, which ConvertFrameSharp later uses as the screen width.
    scaling.converted.resize(static_cast<std::size_t>(std::max(frameWidth, 0)));
    for (auto& row : scaling.widened) row.resize(scaling.columns.size());
    return scaling;
}

// The width must be the one the scaling was planned for, since the converter fills the converted
// row with that many pixels. Which rows are held is forgotten between calls, because the next
// frame's pixels may differ.
void ConvertFrameSharp(const std::uint32_t* frame, int width, int height, RowConverter converter, SurfaceRows to,
                       SharpScaling& scaling) {
    const int screenWidth = static_cast<int>(scaling.columns.size());
    const int screenHeight = static_cast<int>(scaling.rows.size());
    // The widened frame rows at hand: the frame row each holds, or −1.
    int held[2] = {-1, -1};
    int last = 0;  // the one used last, which the next new row must not replace
    auto row = [&](int y) -> const std::uint32_t* {
        for (int i = 0; i < 2; ++i) {
            if (held[i] == y) {
                last = i;
                return scaling.widened[i].data();
            }
        }
        // Takes the slot not used last. With rows 3 and 4 held, asking for 4 marks its slot as
        // last, and 5 then replaces 3, so the pointer to row 4 stays valid for the mix.
        const int i = last ^ 1;
        last = i;
        // Clamping lets a tap on the bottom row ask for the one below it: with 600 rows, row 600
        // reads row 599. The height must be at least 1 for the clamp's bounds to be in order.
        converter(frame + static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width, scaling.converted.data(),
                  width);
        WidenSharp(scaling.converted.data(), scaling.widened[i].data(), scaling.columns.data(), screenWidth);
        // Records the row number as asked for, before clamping, so that a repeated request finds
        // it.
        held[i] = y;
        return scaling.widened[i].data();
    };
    const std::size_t rowBytes = static_cast<std::size_t>(screenWidth) * 4;
    for (int y = 0; y < screenHeight; ++y) {
        std::uint8_t* out = to.first + static_cast<std::size_t>(y) * to.pitch;
        const SharpTap t = scaling.rows[y];
        // An unmixed row needs one frame row only and is copied straight from the widened one,
        // which also keeps its neighbour from being converted for nothing.
        if (t.weight == 0) {
            std::memcpy(out, row(t.source), rowBytes);
            continue;
        }
        // Two requests in a row must land in different slots, which the choice of slot in the
        // lambda ensures; a third before MixRows could overwrite the first.
        const std::uint32_t* a = row(t.source);
        const std::uint32_t* b = row(t.source + 1);
        MixRows(a, b, static_cast<std::uint32_t>(t.weight), out, screenWidth);
    }
}
