/*
 * Pairs PSID images with the verdict JudgePsid must give for each, so one loop can check
 * acceptance and every kind of refusal. A small playable tune is the starting point: its header
 * bytes are overwritten, its end is cut off, or its fields are changed before BuildPsid runs. Each
 * call builds the images afresh and the returned vector owns them.
 */
#pragma once
// The PSID verdicts as one table, for the player's loader and for vqm-sidrender alike.
#include <cstdint>
#include <string>
#include <vector>

#include "psid_builder.h"
#include "sid/sid_machine.h"

struct PsidCase {
    std::string what;
    std::vector<std::uint8_t> image;
    PsidVerdict verdict;
};

// The same seed gives the same bytes on every run. Seed 1 starts with 0x3C, not the 'P' of the
// magic.
inline std::vector<std::uint8_t> RandomBytes(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> v(n);
    for (std::uint8_t& b : v) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return v;
}

inline std::vector<PsidCase> PsidCases() {
    PsidImage tune;
    tune.code = {0x60, 0x60, 0x60, 0x60};  // init and play return at once
    const std::vector<std::uint8_t> good = BuildPsid(tune);
    // Patches a copy, so cases don't affect each other; at plus the patch length must stay within
    // the 130 bytes of good.
    auto with = [&good](std::size_t at, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> v = good;
        for (std::size_t i = 0; i < bytes.size(); ++i) v[at + i] = bytes[i];
        return v;
    };
    auto cut = [&good](std::size_t size) { return std::vector<std::uint8_t>(good.begin(), good.begin() + size); };

    // A nonzero headerLoad makes BuildPsid leave out the two address bytes, so the code starts
    // right at 0x76.
    PsidImage versionOne = tune;
    versionOne.version = 1;
    versionOne.dataOffset = 0x76;
    versionOne.headerLoad = 0x1000;
    PsidImage headerLoadOnly = versionOne;
    headerLoadOnly.code.clear();
    // From address 0, 0x10000 bytes end exactly at 0xFFFF; the two address bytes in front don't
    // count as data.
    PsidImage largest = tune;
    largest.load = 0x0000;
    largest.code.assign(0x10000, 0x60);
    PsidImage tooLarge = largest;
    tooLarge.code.push_back(0x60);

    return {
        {"a version-2 image with the load address in its data", good, PsidVerdict::kPlayable},
        {"a version-1 image with the load address in its header", BuildPsid(versionOne), PsidVerdict::kPlayable},
        {"the largest image, 64 KB of data from address 0", BuildPsid(largest), PsidVerdict::kPlayable},
        {"an empty file", {}, PsidVerdict::kNotPsid},
        {"124 random bytes", RandomBytes(124, 1), PsidVerdict::kNotPsid},
        {"1 MB of random bytes", RandomBytes(1 << 20, 2), PsidVerdict::kNotPsid},
        {"an RSID header", with(0, {'R'}), PsidVerdict::kNotPsid},
        {"version 0", with(4, {0, 0}), PsidVerdict::kUnknownVersion},
        {"version 5", with(4, {0, 5}), PsidVerdict::kUnknownVersion},
        {"a version-2 header of version 1's size", with(6, {0x00, 0x76}), PsidVerdict::kBadHeaderSize},
        {"a data offset past the end", with(6, {0x40, 0x7C}), PsidVerdict::kBadHeaderSize},
        {"the magic and the version alone", cut(6), PsidVerdict::kCutHeader},
        {"a 14-byte header", cut(14), PsidVerdict::kCutHeader},
        {"a whole header without data", cut(0x7C), PsidVerdict::kNoLoadAddress},
        {"one byte of the load address", cut(0x7D), PsidVerdict::kNoLoadAddress},
        {"a load address and no data", cut(0x7E), PsidVerdict::kNoData},
        {"a header load address and no data", BuildPsid(headerLoadOnly), PsidVerdict::kNoData},
        {"one byte more than the largest image", BuildPsid(tooLarge), PsidVerdict::kTooLarge},
    };
}
