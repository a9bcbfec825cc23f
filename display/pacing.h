#pragma once
// The program's frame schedule: 60 program frames per second of the clock, whatever the display's
// refresh rate, and without drift. The display layer asks it, once per frame, whether to present
// and how long to wait.

inline constexpr double kProgramFrameSeconds = 1.0 / 60;

struct FramePacer {
    bool started = false;
    double due = 0;  // when the current program frame ends
    bool presentedLast = false;
};

// False when the frame is already more than half a frame late and the one before was shown:
// presenting would only make it later (on a display slower than 60 Hz, or when a frame took too
// long), so it is dropped to catch up. Never two in a row, so a slow machine still shows frames.
bool PacerShouldPresent(FramePacer* pacer, double now);
// Ends the frame: returns the time the frame is due to end, which is when the next one may begin,
// and moves the schedule on by one frame. After a stall of more than a quarter of a second the
// schedule starts again from now instead of rushing through the frames it missed.
double PacerEndFrame(FramePacer* pacer, double now);
