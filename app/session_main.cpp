// vqm-session: runs the real program flow on the null display and the virtual clock, with input
// from a script, and writes the frames it was asked for and the audio the program produced.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "app/program.h"
#include "app/session.h"
#include "music/module_player.h"
#include "sid/sid_player.h"

int main(int argc, char** argv) {
    std::string scriptPath, outDir, statePath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--script" && i + 1 < argc) scriptPath = argv[++i];
        else if (a == "--out" && i + 1 < argc) outDir = argv[++i];
        else if (a == "--state" && i + 1 < argc) statePath = argv[++i];
        else {
            std::fprintf(stderr, "usage: vqm-session --script FILE --out DIR [--state FILE]\n");
            return 2;
        }
    }
    if (scriptPath.empty() || outDir.empty()) {
        std::fprintf(stderr, "usage: vqm-session --script FILE --out DIR [--state FILE]\n");
        return 2;
    }
    // A session keeps a reader's place only in the file it is given, never in the reader's own.
    SetReaderStatePath(statePath);
    std::ifstream in(scriptPath);
    if (!in) {
        std::fprintf(stderr, "vqm-session: cannot read %s\n", scriptPath.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (mkdir(outDir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "vqm-session: cannot create %s: %s\n", outDir.c_str(), std::strerror(errno));
        return 2;
    }
    SessionResult result;
    std::string error;
    if (!RunSession(text.str(), outDir, &result, &error)) {
        std::fprintf(stderr, "vqm-session: %s: %s\n", scriptPath.c_str(), error.c_str());
        return 2;
    }
    std::printf("frames presented: %ld\n", result.framesPresented);
    std::printf("frames saved: %d\n", result.framesSaved);
    std::printf("audio: %.2f s\n", result.audioSeconds);
    std::printf("underruns: SID %ld, module %ld\n", SidUnderruns(), ModuleUnderruns());
    std::printf("exit code: %d\n", result.exitCode);
    return 0;
}
