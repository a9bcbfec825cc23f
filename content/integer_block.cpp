#include "content/integer_block.h"

namespace {
// clang-format off
const int kIntegerBlock[kIntegerBlockSize] = {
    // Pointer shape, 11 rows of 11 codes.
    1,1,1,1,1,1,1,1,1,0,0,
    1,2,3,3,3,3,3,1,0,0,0,
    1,4,2,2,2,2,1,0,0,0,0,
    1,4,2,2,2,2,3,1,0,0,0,
    1,4,2,2,2,2,2,3,1,0,0,
    1,4,2,2,2,2,2,2,3,1,0,
    1,4,1,4,2,2,2,2,2,3,1,
    1,1,0,1,4,2,2,2,2,1,0,
    1,0,0,0,1,4,2,2,1,0,0,
    0,0,0,0,0,1,4,1,0,0,0,
    0,0,0,0,0,0,1,0,0,0,0,
    // Grunge buttons 1..10: x, y, width, height, state, highlight.
    35,40,88,19,0,0,
    35,65,88,19,0,0,
    35,90,88,19,1,0,
    672,65,88,19,0,0,
    672,90,88,19,0,0,
    672,40,88,19,0,0,
    9,132,57,19,1,0,
    73,132,57,19,0,0,
    665,132,57,19,0,0,
    729,132,57,19,0,0,
    // Carbon buttons 1..10: x, y, width, height.
    25,49,76,19,
    25,73,76,19,
    25,97,76,19,
    698,73,76,19,
    698,97,76,19,
    698,49,76,19,
    18,137,43,8,
    79,137,44,8,
    669,137,44,8,
    733,137,43,8,
};
// clang-format on
int readPosition = 0;
}  // namespace

void ResetIntegerBlock() { readPosition = 0; }

int ReadInteger() {
    if (readPosition >= kIntegerBlockSize) return 0;
    return kIntegerBlock[readPosition++];
}

int IntegerBlockReadCount() { return readPosition; }
