#pragma once
// Who made the music of this issue. The intro's scroller, the status ticker, the PSID headers
// and the music chapter all take the names from here.

inline constexpr const char* kSidComposer = "Orlumbrae";  // handle of the composer of all twelve SID tunes

struct TuneCredit {
    const char* title;
    const char* composer;
};

// SID tunes 1..12 (index 0 is tune 1).
inline constexpr TuneCredit kSidTuneCredits[12] = {
    {"Morning on Vessmark", kSidComposer},  // bright opener
    {"Copperline", kSidComposer},           // driving arpeggios
    {"Glass Harbour", kSidComposer},        // slow ballad
    {"Eleven Lanterns", kSidComposer},     {"Nightshift at Quorra", kSidComposer},
    {"Driftwood Arpeggio", kSidComposer},  {"The Long Hall", kSidComposer},
    {"Saltpetre", kSidComposer},  // dark, bass-heavy
    {"Velvet Grid", kSidComposer},         {"Undertow", kSidComposer},
    {"Kestrel Run", kSidComposer},         {"Lamps Over Tollvik", kSidComposer},
};

// XM modules 1..4 (index 0 is module 1), in the order of the Music buttons.
inline constexpr TuneCredit kModuleCredits[4] = {
    {"Brightwater Boulevard", "Keldrin Ashvale"},  // upbeat opener
    {"Paper Moons", "Nimue Sallowgate"},           // melodic waltz
    {"Slow Orbit Lounge", "Dax Varrowmoor"},       // laid-back groove
    {"Cathedral of Wires", "Keldrin Ashvale"},     // big finale
};
