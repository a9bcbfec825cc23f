/*
 * Both calls work on one due time, which is checked before a frame is shown and moved on when it
 * ends.
 */
#include "display/pacing.h"

namespace {
constexpr double kLateToDrop = kProgramFrameSeconds / 2;
constexpr double kStall = 0.25;
}  // namespace

bool PacerShouldPresent(FramePacer* pacer, double now) {
    // After a stall the frame counts as on time, so it is shown.
    if (pacer->started && now > pacer->due + kStall) pacer->due = now;
    const bool late = pacer->started && now > pacer->due + kLateToDrop;
    const bool present = !(late && pacer->presentedLast);
    pacer->presentedLast = present;
    return present;
}

double PacerEndFrame(FramePacer* pacer, double now) {
    if (!pacer->started || now > pacer->due + kStall) {
        pacer->started = true;
        pacer->due = now;
    }
    const double end = pacer->due;
    pacer->due += kProgramFrameSeconds;
    return end;
}
