#include "magazine/skin_table.h"

#include <cstdio>
#include <cstdlib>

const Skin& SkinOf(int skin) {
    if (skin < 1 || skin > kSkinCount) {
        // A half-added skin would otherwise draw with another's tables.
        std::fprintf(stderr, "varnholtquillmere: there is no skin %d\n", skin);
        std::abort();
    }
    return kSkins[skin - 1];
}
