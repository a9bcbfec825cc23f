// The committed modules are what their song sources build, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
// A file that can't be opened gives an empty vector, not an error.
std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST(XmModuleSources, RebuildGivesTheCommittedFiles) {
    if (std::system("command -v cmake >/dev/null 2>&1 && command -v g++ >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the XM builder needs cmake and g++";
    const std::string out = std::string(VQM_BINARY_DIR) + "/xm_rebuild";
    // Clears out an earlier run, so that a leftover module can't stand in for one the build did
    // not write.
    std::filesystem::remove_all(out);
    // The quotes keep paths with spaces whole. Only standard output is dropped, so build errors
    // still show.
    const std::string cmd = "bash '" + std::string(VQM_SOURCE_DIR) + "/tools/xm/build.sh' '" + out + "' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (int k = 1; k <= 4; ++k) {
        const std::string name = "module" + std::to_string(k) + ".xm";
        SCOPED_TRACE(name);
        const std::vector<char> made = ReadAll(out + "/" + name);
        // Without this, two unreadable files would compare as equal.
        ASSERT_FALSE(made.empty());
        EXPECT_TRUE(made == ReadAll(std::string(VQM_SOURCE_DIR) + "/content/data/xm/" + name))
            << "differs from what its song source builds";
    }
    std::filesystem::remove_all(out);
}
