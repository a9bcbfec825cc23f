/*
 * Builds PNG and WAV files as byte vectors in memory and then writes each to disk in one go.
 * EncodePng turns pixels into scanlines, packs those into a zlib stream, compressed or stored, and
 * wraps header, data and end marker with Chunk. WritePng and WriteWav hand finished bytes to
 * WriteFile, so a failed encoding never touches the disk. PNG numbers go out high byte first and
 * WAV numbers low byte first, so the two formats use separate helpers. No state is kept between
 * calls.
 */
#include "display/image_io.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <zlib.h>

namespace {
// Most significant byte first: a width of 800 (0x320) becomes 00 00 03 20.
void Put32(std::vector<unsigned char>& v, std::uint32_t x) {
    v.push_back(static_cast<unsigned char>(x >> 24));
    v.push_back(static_cast<unsigned char>(x >> 16));
    v.push_back(static_cast<unsigned char>(x >> 8));
    v.push_back(static_cast<unsigned char>(x));
}

// Length, type, data and the CRC-32 of type and data, as zlib reckons it.
void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    // The length counts the data alone, without type and CRC: 13 for IHDR, 0 for IEND.
    Put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    if (!data.empty()) crc = crc32_z(crc, data.data(), data.size());  // a null buffer would restart it
    Put32(out, static_cast<std::uint32_t>(crc));
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is called first so that the file is closed even after a short write. It also flushes,
    // so a full disk may show only here.
    return (std::fclose(f) == 0) && ok;
}

// zlib stream of stored deflate blocks: no compression, and the same bytes on every zlib.
std::vector<unsigned char> StoredZlibStream(const std::vector<unsigned char>& raw) {
    // A zlib header read as one 16-bit number must divide by 31: 0x7801 is 30721 = 31 × 991.
    std::vector<unsigned char> z = {0x78, 0x01};
    std::size_t pos = 0;
    // The body runs at least once, so even empty input gets the final block that a stream must
    // have.
    do {
        // A stored block's length has 16 bits. An 800 × 600 frame is 600 × 2401 = 1440600 raw
        // bytes, which makes 21 full blocks and a last one of 64365.
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<unsigned char>(n));
        z.push_back(static_cast<unsigned char>(n >> 8));
        // The length again with its bits inverted, which readers check: 65535 is written FF FF 00
        // 00.
        z.push_back(static_cast<unsigned char>(~n));
        z.push_back(static_cast<unsigned char>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // The checksum covers the raw bytes, not the block headers, and starts from 1.
    Put32(z, static_cast<std::uint32_t>(adler32_z(1L, raw.data(), raw.size())));
    return z;
}
}  // namespace

std::vector<unsigned char> EncodePng(const std::uint32_t* pixels, int w, int h, int level) {
    if (w <= 0 || h <= 0) return {};
    // Raw scanlines, each with filter byte 0.
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>(h) * (w * 3 + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
            raw.push_back(static_cast<unsigned char>(p >> 16));
            raw.push_back(static_cast<unsigned char>(p >> 8));
            raw.push_back(static_cast<unsigned char>(p));
        }
    }
    std::vector<unsigned char> z;
    if (level > 0) {
        // compressBound gives the worst case. compress2 then replaces size with the length really
        // used, and the second resize trims the vector to it.
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        z.resize(size);
        if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), std::min(level, 9)) != Z_OK)
            return {};
        z.resize(size);
    } else {
        z = StoredZlibStream(raw);
    }
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr;
    Put32(ihdr, static_cast<std::uint32_t>(w));
    Put32(ihdr, static_cast<std::uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

bool WritePng(const std::string& path, const std::uint32_t* pixels, int w, int h) {
    const std::vector<unsigned char> png = EncodePng(pixels, w, h);
    // An empty result means a bad size or failed compression; no file is created or truncated
    // then.
    return !png.empty() && WriteFile(path, png);
}

std::vector<unsigned char> WavHeader(std::int64_t frames, int channels, int rate) {
    const auto dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
    std::vector<unsigned char> h(44);
    auto le = [&h](std::size_t at, std::uint32_t x, int bytes) {
        for (int i = 0; i < bytes; ++i) h[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(x >> (8 * i));
    };
    auto tag = [&h](std::size_t at, const char* four) {
        for (std::size_t i = 0; i < 4; ++i) h[at + i] = static_cast<unsigned char>(four[i]);
    };
    tag(0, "RIFF");
    // The RIFF size leaves out its own tag and length field: 44 − 8 = 36 header bytes plus the
    // samples.
    le(4, 36 + dataBytes, 4);
    tag(8, "WAVE");
    tag(12, "fmt ");
    le(16, 16, 4);
    le(20, 1, 2);  // PCM
    le(22, static_cast<std::uint32_t>(channels), 2);
    le(24, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    le(28, static_cast<std::uint32_t>(rate * channels * 2), 4);
    le(32, static_cast<std::uint32_t>(channels * 2), 2);
    le(34, 16, 2);
    tag(36, "data");
    le(40, dataBytes, 4);
    return h;
}

bool WriteWav(const std::string& path, const std::int16_t* samples, std::int64_t frames, int channels, int rate) {
    std::vector<unsigned char> v = WavHeader(frames, channels, rate);
    v.reserve(v.size() + static_cast<std::size_t>(frames * channels * 2));
    for (std::int64_t i = 0; i < frames * channels; ++i) {
        // The unsigned copy keeps the two's complement bits, so −2 is written FE FF.
        const auto x = static_cast<std::uint16_t>(samples[i]);
        v.push_back(static_cast<unsigned char>(x));
        v.push_back(static_cast<unsigned char>(x >> 8));
    }
    return WriteFile(path, v);
}
