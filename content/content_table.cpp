#include "content/content_table.h"

#include <vector>

// Defined in the source that vqm_textc generates from content/data/text/.
int IssueTextRows(int chapter);
ContentCell IssueTextRow(int chapter, int line);

namespace {
// Only the filled cells are stored: every chapter's lines are contiguous from line 0, so a column
// of the table is the list of its first rows and everything below is the empty string.
std::vector<ContentCell> columns[kContentChapters];
}  // namespace

void BuildContentTable() {
    columns[0].clear();  // chapter 0 is never used
    for (int c = 1; c < kContentChapters; ++c) {
        const int n = IssueTextRows(c);
        columns[c].assign(static_cast<std::size_t>(n), ContentCell{});
        for (int line = 0; line < n; ++line) columns[c][static_cast<std::size_t>(line)] = IssueTextRow(c, line);
    }
}

void ReplaceChapterContent(int chapter, const ContentCell* cells, int count) {
    if (chapter < 0 || chapter >= kContentChapters) return;
    if (cells == nullptr || count < 0) count = 0;
    if (count > kContentLines) count = kContentLines;
    columns[chapter].assign(cells, cells + count);
}

int ContentRows(int chapter) {
    if (chapter < 0 || chapter >= kContentChapters) return 0;
    return static_cast<int>(columns[chapter].size());
}

ContentCell ContentAt(int line, int chapter) {
    if (chapter < 0 || chapter >= kContentChapters || line < 0 || line >= kContentLines) return {};
    const std::vector<ContentCell>& col = columns[chapter];
    if (static_cast<std::size_t>(line) >= col.size()) return {};
    return col[static_cast<std::size_t>(line)];
}
