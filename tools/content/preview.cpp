// Renders chapter pages to a PNG the way the magazine shows them, for proof-reading the issue text.
// Usage: vqm_preview CHAPTER OUT.png [FIRST_LINE [LINES]]
// One text area (750 x 378, the Grunge skin under the page) for every page of 33 lines from
// FIRST_LINE (default 0) until LINES lines (default: the rest of the chapter) are covered,
// stacked top to bottom, as Page Down steps through them; the rainbow rules are frozen at time 0.
// It draws with the magazine's own page renderer, so what it shows is what a reader sees.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "content/chapter_view.h"
#include "content/content_table.h"
#include "display/image_io.h"
#include "magazine/magazine.h"

namespace {
constexpr int kAreaLeft = 20, kAreaRight = 769, kAreaTop = 192;
constexpr int kSkin = 1;  // Grunge
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vqm_preview CHAPTER OUT.png [FIRST_LINE [LINES]]\n");
        return 2;
    }
    const int chapter = std::atoi(argv[1]);
    if (chapter < 1 || chapter > kContentChapters - 1) {
        std::fprintf(stderr, "vqm_preview: chapters are 1..%d\n", kContentChapters - 1);
        return 2;
    }
    BuildContentTable();
    BuildSkinTables();
    BuildTextColours();
    BuildBackgrounds(0, 0, 799, 599, 0, 0);
    LoadChapter(chapter);
    ChapterView& v = chapterView;
    // Short chapters sit five rows lower from their second frame on.
    v.scrollOffset = v.lineCount <= kShortChapterLines ? kShortChapterOffset : 0;
    const int first = std::clamp(argc > 3 ? std::atoi(argv[3]) : 0, 0, v.lineCount);
    const int lines =
        std::clamp(argc > 4 ? std::atoi(argv[4]) : v.lineCount - first, 1, std::max(v.lineCount - first, 1));
    const int pages = (lines + kPageRows - 1) / kPageRows;

    activeSkin = kSkin;
    animationClock = 0;
    const int bottom = TextAreaBottom();
    const int width = kAreaRight - kAreaLeft + 1;
    const int height = bottom - kAreaTop + 1;
    std::vector<std::uint32_t> frame(kFramePixels);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height * pages);
    const Canvas canvas = {frame.data(), kFrameWidth, kFrameHeight};
    for (int p = 0; p < pages; ++p) {
        std::copy_n(skinBackground[SkinSlot(kSkin)], kFramePixels, frame.begin());
        DrawPage(canvas, v, first + p * kPageRows, bottom);
        for (int y = 0; y < height; ++y)
            std::copy_n(&frame[static_cast<std::size_t>(kAreaTop + y) * kFrameWidth + kAreaLeft], width,
                        &out[(static_cast<std::size_t>(p) * height + y) * width]);
    }
    if (!WritePng(argv[2], out.data(), width, height * pages)) {
        std::fprintf(stderr, "vqm_preview: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("chapter %d: lines %d..%d of %d in %d page%s\n", chapter, first, first + lines - 1, v.lineCount, pages,
                pages == 1 ? "" : "s");
    return 0;
}
