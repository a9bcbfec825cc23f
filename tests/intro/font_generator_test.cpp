// The committed big font is what its generator makes, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
// Runs the font generator into a scratch directory and compares its two output files with the
// committed ones. A file that can't be opened reads as an empty vector, so the test checks for
// emptiness before it compares.
std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(ScrollFontGenerator, RecreatesTheCommittedFiles) {
    if (std::system("command -v g++ >/dev/null 2>&1 && pkg-config --exists freetype2") != 0 ||
        !std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"))
        GTEST_SKIP() << "needs g++, FreeType and the DejaVu fonts";
    const std::string out = std::string(VQM_BINARY_DIR) + "/scrollfont_check";
    // Output left by an earlier run must go first, or it could stand in for a file the generator
    // failed to write.
    std::filesystem::remove_all(out);
    const std::string tool = std::string(VQM_SOURCE_DIR) + "/tools/art/scrollfont/make.sh";
    // A failed run ends the test here, since the comparison needs both files.
    ASSERT_EQ(std::system(("sh '" + tool + "' '" + out + "'").c_str()), 0);
    const std::string art = std::string(VQM_SOURCE_DIR) + "/content/data/art/";
    for (const char* name : {"scrollfont.img", "scrollfont.pal"}) {
        const std::vector<char> made = ReadAll(out + "/" + name);
        EXPECT_FALSE(made.empty()) << name;
        EXPECT_TRUE(made == ReadAll(art + name)) << name << " differs from the generator's output";
    }
    std::filesystem::remove_all(out);
}
