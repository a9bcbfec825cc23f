#pragma once
// The integer block: 121 pointer codes, then 10 × 6 Grunge button values, then 10 × 4 Carbon ones,
// read front to back through one read position.
inline constexpr int kIntegerBlockSize = 221;
void ResetIntegerBlock();
int ReadInteger();            // the next integer; 0 once the block is used up
int IntegerBlockReadCount();  // integers read since the last reset
