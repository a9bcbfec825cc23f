#pragma once
// Builds small PSID images for the tests: a version-2 header and the C64 data behind it.
#include <cstdint>
#include <vector>

// The parts of a test image: the header fields the loader reads and the C64 data.
struct PsidImage {
    std::uint16_t version = 2;
    std::uint16_t dataOffset = 0x7C;
    std::uint16_t headerLoad = 0;  // 0: the data's first two bytes carry the load address
    std::uint16_t load = 0x1000;   // written in front of the data when headerLoad is 0
    std::uint16_t init = 0x1000;
    std::uint16_t play = 0x1003;
    std::vector<std::uint8_t> code;  // the C64 data
};

inline std::vector<std::uint8_t> BuildPsid(const PsidImage& psid) {
    std::vector<std::uint8_t> image(psid.dataOffset, 0);
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        image[at] = static_cast<std::uint8_t>(v >> 8);
        image[at + 1] = static_cast<std::uint8_t>(v);
    };
    image[0] = 'P', image[1] = 'S', image[2] = 'I', image[3] = 'D';
    put16(4, psid.version);
    put16(6, psid.dataOffset);
    put16(8, psid.headerLoad);
    put16(10, psid.init);
    put16(12, psid.play);
    put16(14, 1);
    put16(16, 1);
    if (psid.headerLoad == 0) {
        image.push_back(static_cast<std::uint8_t>(psid.load));
        image.push_back(static_cast<std::uint8_t>(psid.load >> 8));
    }
    image.insert(image.end(), psid.code.begin(), psid.code.end());
    return image;
}

// A tune at 0x1000: init (JMP 0x1006) sets volume 15 and a sawtooth on voice 1; play (at 0x1003,
// JMP 0x1020) steps voice 1's frequency high byte each call, so every frame sounds different.
inline std::vector<std::uint8_t> SawtoothTuneCode() {
    static const std::uint8_t code[] = {
        0x4C, 0x06, 0x10,              // 1000 JMP init
        0x4C, 0x20, 0x10,              // 1003 JMP play
        0xA9, 0x0F, 0x8D, 0x18, 0xD4,  // 1006 LDA #$0F; STA $D418
        0xA9, 0x09, 0x8D, 0x05, 0xD4,  //      LDA #$09; STA $D405 (attack 0, decay 9)
        0xA9, 0xF0, 0x8D, 0x06, 0xD4,  //      LDA #$F0; STA $D406 (sustain 15)
        0xA9, 0x21, 0x8D, 0x04, 0xD4,  //      LDA #$21; STA $D404 (sawtooth, gate)
        0x60,                          //      RTS
        0xEA, 0xEA, 0xEA, 0xEA, 0xEA,  //      up to 1020
        0xEE, 0x00, 0x11,              // 1020 INC $1100
        0xAD, 0x00, 0x11,              //      LDA $1100
        0x29, 0x1F, 0x09, 0x08,        //      AND #$1F; ORA #$08
        0x8D, 0x01, 0xD4,              //      STA $D401
        0x60,                          //      RTS
    };
    return std::vector<std::uint8_t>(code, code + sizeof(code));
}
