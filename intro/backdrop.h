#pragma once
// The intro's moving background: fourteen swinging blue raster bars and a three-layer starfield.

inline constexpr int kStarCount = 300;
extern double starX[kStarCount];  // index i is star number i + 1
extern double starY[kStarCount];

void ClearStarTables();
void PlaceStars();                    // the first set-up step, before the opening transition
int RasterBarTop(int k, bool upper);  // top row of bar pair k (1..7) at the current tickClock
void DrawRasterBars();
void UpdateStars();  // draws every star where it was, then moves it
