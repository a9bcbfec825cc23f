// The writers' preview draws with the program's renderer: its pages of the editorial are the
// program's text area, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program.h"
#include "content/chapter_view.h"
#include "display/frame.h"
#include "display/image_io.h"
#include "magazine/magazine.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(Preview, EditorialPagesAreTheProgramsTextArea) {
    const std::string tool = std::string(VQM_BINARY_DIR) + "/vqm_preview";
    if (!std::ifstream(tool)) GTEST_SKIP() << tool << " is not built";
    const std::string dir = ::testing::TempDir();
    const std::string fromTool = dir + "/preview_tool.png", fromProgram = dir + "/preview_program.png";
    ASSERT_EQ(std::system((tool + " 11 " + fromTool + " >/dev/null").c_str()), 0);

    // The program on the Grunge skin at start-up, the clock at 0, and Page Down after the first page.
    BuildStartUpState();
    BuildBackgrounds(0, 0, 799, 599, 0, 0);
    ASSERT_GT(chapterView.lineCount, kPageRows);
    const int pages = (chapterView.lineCount + kPageRows - 1) / kPageRows;
    const int width = 750, height = TextAreaBottom() - 192 + 1;
    std::vector<std::uint32_t> area;
    for (int p = 0; p < pages; ++p) {
        chapterView.topLine = p * kPageRows;
        animationClock = 0;
        RedrawPage();
        for (int y = 192; y <= TextAreaBottom(); ++y)
            area.insert(area.end(), frameBuffer + y * kFrameWidth + 20, frameBuffer + y * kFrameWidth + 770);
    }
    ASSERT_TRUE(WritePng(fromProgram, area.data(), width, height * pages));
    const std::string a = ReadFile(fromTool), b = ReadFile(fromProgram);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the preview differs from the program's page";
    std::remove(fromTool.c_str());
    std::remove(fromProgram.c_str());
}

}  // namespace
