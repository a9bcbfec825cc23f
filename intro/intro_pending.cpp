// Placeholder operations until the intro effects land; the program flow links against them.
#include "intro/intro.h"

void BuildIntroTexts() {}
void PrepareIntro() {}
void PlaceStars() {}
void DrawIntroFrame() {}
void FillSpectrumRamps() {}
void SetUpSpectrum() {}
void UpdateAndDrawSpectrum() {}
