#pragma once
#include <string>
// The program flow: start-up, the wait, intro and magazine phases, and shutdown. The same code
// runs the real program (SDL backends) and scripted sessions (null backends, virtual clock).

// Runs the whole program once and returns its exit code: 0 after the magazine screen, −1 when
// the display cannot be opened (one line on stderr says why).
int RunProgram();

// Where the reader's place is kept between runs; empty (the default) keeps none, so tests and
// sessions never touch a reader's state. Before RunProgram.
void SetReaderStatePath(const std::string& path);

// Start-up before the display opens: every table built from the built-in data, chapter 11
// loaded, all state at its start-up value. RunProgram begins with it; benchmarks use it too.
void BuildStartUpState();

// Which phase the program is in; tests and the session tool watch it.
enum class ProgramPhase {
    Starting,
    Waiting,
    IntroPreparation,
    Intro,
    ChangingToMagazine,
    Magazine,
    ShuttingDown,
    Ended
};
ProgramPhase CurrentProgramPhase();
