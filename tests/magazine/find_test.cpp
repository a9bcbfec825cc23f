// Find across the issue: the hits, their order, and stepping through them from the reader's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content_table.h"
#include "magazine/buttons.h"
#include "magazine/find.h"

namespace {
// Chapter c becomes `lines` and an end marker.
struct Planted {
    std::vector<std::string> text;
    std::vector<ContentCell> cells;
};
void Plant(int chapter, std::vector<std::string> lines, Planted* keep) {
    lines.push_back("<END>");
    keep->text = std::move(lines);
    for (const std::string& t : keep->text) keep->cells.push_back({t, "", "", "0"});
    ReplaceChapterContent(chapter, keep->cells.data(), static_cast<int>(keep->cells.size()));
}

class Find : public testing::Test {
protected:
    void SetUp() override {
        BuildContentTable();
        // A word found nowhere in the issue, planted in chapters 3, 11 and 14.
        Plant(3, {"", "a Zqxwv here", "and zqxwvZQXWV twice"}, &a_);
        Plant(11, {"zqxw is not a hit", "ZQXWV"}, &b_);
        Plant(14, {"", "", "", "end: zqxwv"}, &c_);
    }
    void TearDown() override { BuildContentTable(); }
    Planted a_, b_, c_;
};
}  // namespace

TEST_F(Find, HitsFollowTheMenuOrderWithoutRegardToCase) {
    std::vector<FindHit> hits;
    FindAll("zQxWv", &hits);
    const std::vector<FindHit> expected = {
        {3, 1, 3, 5}, {3, 2, 5, 5}, {3, 2, 10, 5}, {11, 1, 1, 5}, {14, 3, 6, 5},
    };
    ASSERT_EQ(hits.size(), expected.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hits[i].chapter, expected[i].chapter);
        EXPECT_EQ(hits[i].line, expected[i].line);
        EXPECT_EQ(hits[i].column, expected[i].column);
        EXPECT_EQ(hits[i].length, expected[i].length);
    }
    FindAll("", &hits);
    EXPECT_TRUE(hits.empty());
    FindAll("no such words anywhere in the issue, surely", &hits);
    EXPECT_TRUE(hits.empty());
}

TEST_F(Find, TheMenuOrderIsBothPagesColumnByColumn) {
    const std::vector<int> order = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(MenuOrderChapters(), order);
}

TEST_F(Find, StepsGoOnFromTheReadersPlaceAndAround) {
    std::vector<FindHit> hits;
    FindAll("zqxwv", &hits);
    struct Case {
        int current, chapter, line;
        bool backward;
        int expected;
    };
    const Case cases[] = {
        {-1, 11, 0, false, 3},  // the editorial at the top: its own hit comes first
        {-1, 1, 0, false, 0},   // before every hit
        {-1, 3, 2, false, 1},   // a hit on the top line counts as ahead
        {-1, 13, 0, false, 4},  // between 11 and 14 in menu order
        {-1, 20, 0, false, 0},  // after the last: around to the first
        {-1, 12, 0, false, 0},  // Rules is not on the menu: from the start
        {-1, 13, 0, true, 3},   // back from chapter 13: the hit in chapter 11
        {-1, 1, 0, true, 4},    // back from before the first: around to the last
        {4, 14, 3, false, 0},   // stepping on from the last hit
        {0, 3, 1, true, 4},     // stepping back from the first hit
        {2, 3, 2, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " " << c.chapter << ":" << c.line << " " << c.backward);
        EXPECT_EQ(StepHit(hits, c.current, c.chapter, c.line, c.backward), c.expected);
    }
    EXPECT_EQ(StepHit({}, -1, 11, 0, false), -1);
}
