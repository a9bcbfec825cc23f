// The program's command line as a shell sees it: exit codes, and output that could not be written.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {
int ExitCode(const std::string& arguments) {
    const std::string command = "'" VQM_BINARY_DIR "/varnholtquillmere' " + arguments;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(CommandLine, ExitCodesSayWhetherTheOutputArrived) {
    struct Case {
        const char* arguments;
        int code;
    };
    // /dev/full takes no byte: a --help or --version that cannot be read has failed.
    const Case cases[] = {
        {"--help >/dev/null", 0},           {"--version >/dev/null", 0},
        {"--help >/dev/full 2>/dev/null", 1}, {"--version >/dev/full 2>/dev/null", 1},
        {"--bogus 2>/dev/null", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(ExitCode(c.arguments), c.code);
    }
}
