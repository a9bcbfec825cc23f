// Placeholder operations until the issue text lands; the program flow links against them.
#include "content/chapter_view.h"
#include "content/content_table.h"

ChapterView chapterView;
void BuildContentTable() {}
ContentCell ContentAt(int, int) { return {}; }
int LineKindValue(const std::string&) { return 0; }
void LoadChapter(int) {
    chapterView.lineCount = 0;
    chapterView.topLine = 0;
    chapterView.scrollOffset = 0;
}
