#include "display/convert.h"

#include <cstring>

namespace scalar {
void Copy32(const std::uint32_t* s, void* d, std::int32_t n) {
    if (n > 0) std::memcpy(d, s, static_cast<std::size_t>(n) * 4);
}
void Swap32(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint32_t*>(d);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t p = s[i];
        o[i] = ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
    }
}
void Pack24(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    for (std::int32_t i = 0; i < n; ++i) {
        o[3 * i] = static_cast<std::uint8_t>(s[i]);
        o[3 * i + 1] = static_cast<std::uint8_t>(s[i] >> 8);
        o[3 * i + 2] = static_cast<std::uint8_t>(s[i] >> 16);
    }
}
void Pack24Swapped(const std::uint32_t* s, void* d, std::int32_t n) {
    auto* o = static_cast<std::uint8_t*>(d);
    for (std::int32_t i = 0; i < n; ++i) {
        o[3 * i] = static_cast<std::uint8_t>(s[i] >> 16);
        o[3 * i + 1] = static_cast<std::uint8_t>(s[i] >> 8);
        o[3 * i + 2] = static_cast<std::uint8_t>(s[i]);
    }
}
namespace {
void Store16(void* d, std::int32_t i, std::uint32_t v) {
    auto* o = static_cast<std::uint8_t*>(d);
    o[2 * i] = static_cast<std::uint8_t>(v);
    o[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
}
}  // namespace
void To565(const std::uint32_t* s, void* d, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t r = (s[i] >> 16) & 0xFF, g = (s[i] >> 8) & 0xFF, b = s[i] & 0xFF;
        Store16(d, i, (r >> 3) * 2048 + (g >> 2) * 32 + (b >> 3));
    }
}
void To565Swapped(const std::uint32_t* s, void* d, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t r = (s[i] >> 16) & 0xFF, g = (s[i] >> 8) & 0xFF, b = s[i] & 0xFF;
        Store16(d, i, (b >> 3) * 2048 + (g >> 2) * 32 + (r >> 3));
    }
}
void To555(const std::uint32_t* s, void* d, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t r = (s[i] >> 16) & 0xFF, g = (s[i] >> 8) & 0xFF, b = s[i] & 0xFF;
        Store16(d, i, (r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3));
    }
}
void To555Swapped(const std::uint32_t* s, void* d, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t r = (s[i] >> 16) & 0xFF, g = (s[i] >> 8) & 0xFF, b = s[i] & 0xFF;
        Store16(d, i, (b >> 3) * 1024 + (g >> 3) * 32 + (r >> 3));
    }
}
}  // namespace scalar

void Copy32(const std::uint32_t* s, void* d, std::int32_t n) { scalar::Copy32(s, d, n); }
void Swap32(const std::uint32_t* s, void* d, std::int32_t n) { scalar::Swap32(s, d, n); }
void Pack24(const std::uint32_t* s, void* d, std::int32_t n) { scalar::Pack24(s, d, n); }
void Pack24Swapped(const std::uint32_t* s, void* d, std::int32_t n) { scalar::Pack24Swapped(s, d, n); }
void To565(const std::uint32_t* s, void* d, std::int32_t n) { scalar::To565(s, d, n); }
void To565Swapped(const std::uint32_t* s, void* d, std::int32_t n) { scalar::To565Swapped(s, d, n); }
void To555(const std::uint32_t* s, void* d, std::int32_t n) { scalar::To555(s, d, n); }
void To555Swapped(const std::uint32_t* s, void* d, std::int32_t n) { scalar::To555Swapped(s, d, n); }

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
