#pragma once
// Writers for looking at what the program makes: frames as PNG, sound as WAV.
#include <cstdint>
#include <string>
#include <vector>

// The PNG file of w × h words 0x00RRGGBB, 8-bit RGB, deflated with zlib at level 1..9 or
// stored uncompressed at level 0; empty for a size of no pixels.
std::vector<unsigned char> EncodePng(const std::uint32_t* pixels, int w, int h, int level = 0);
// Writes w × h words 0x00RRGGBB as an 8-bit RGB PNG. Returns false when the file cannot be written.
bool WritePng(const std::string& path, const std::uint32_t* pixels, int w, int h);
// The 44-byte header of a PCM WAV file of `frames` frames of signed 16-bit samples.
std::vector<unsigned char> WavHeader(std::int64_t frames, int channels, int rate);
// Writes interleaved signed 16-bit samples as a PCM WAV file.
bool WriteWav(const std::string& path, const std::int16_t* samples, std::int64_t frames, int channels, int rate);
