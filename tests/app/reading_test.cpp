// The reader's features through the real program flow: the magazine from the keyboard alone,
// find across the issue, and the place kept between runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/reader_state.h"
#include "app/session.h"
#include "content/chapter_view.h"
#include "content/content_table.h"
#include "display/frame.h"
#include "display/null_display.h"
#include "magazine/buttons.h"
#include "magazine/find.h"
#include "magazine/skins.h"

namespace fs = std::filesystem;

namespace {
// What the magazine showed at each pump, for the checks after the run.
struct Sample {
    double time;
    int chapter;
    int topLine;
    int skin;
    int module;
    bool muted;
};
std::vector<Sample> samples;
std::function<void(double)> onPump;  // extra checks while the session runs

void Record(long) {
    const double t = NullDisplaySessionTime();
    samples.push_back({t, chapterOnScreen, chapterView.topLine, activeSkin, tickerIndex, MuteButtonActive()});
    if (onPump) onPump(t);
}

void RunReader(const std::string& script, const std::string& statePath = "") {
    samples.clear();
    SetReaderStatePath(statePath);
    SetNullDisplayPumpHook(Record);
    SessionResult r;
    std::string error;
    EXPECT_TRUE(RunSession(script, "", &r, &error)) << error;
    EXPECT_EQ(r.exitCode, 0);
    SetNullDisplayPumpHook(nullptr);
    SetReaderStatePath("");
    onPump = nullptr;
}

Sample At(double t) {
    Sample last{};
    for (const Sample& s : samples)
        if (s.time <= t) last = s;
    return last;
}

// A script line per key tap, `gap` seconds apart from `t`; returns the time after the last.
double Taps(std::ostringstream& out, double t, const std::string& key, int count, double gap = 0.2) {
    for (int i = 0; i < count; ++i, t += gap) out << t << " key tap " << key << "\n";
    return t;
}
}  // namespace

TEST(Reading, EveryChapterAndSongFromTheKeyboardAlone) {
    std::ostringstream s;
    s << "3 key tap Escape\n";
    // The Articles page: the editorial's row, Credits, Letters, then Music (the fourth row).
    double t = Taps(s, 8, "Tab", 4);
    s << t << " key tap Return\n";  // chapter 15, wipes until about 2.6 s later
    // On past the last row and the empty right column to "> Charts Menu", and turn the page.
    t = Taps(s, 12, "Tab", 2);
    s << t << " key tap Space\n";
    // Back through the Charts page's right column to its first row: chapter 1.
    t = Taps(s, 13, "Shift+Tab", 9);
    s << t << " key tap Return\n";
    t = Taps(s, 19, "Tab", 3);  // chapter 4
    s << t << " key tap Return\n";
    s << "24 key tap R\n";  // Rules
    s << "28 key tap M\n29 key tap M\n30 key tap 3\n31 key tap 2\n32 key tap H\n36 end\n";
    RunReader(s.str());
    EXPECT_EQ(At(7).chapter, 11);
    EXPECT_EQ(At(11.5).chapter, 15);
    EXPECT_EQ(At(18).chapter, 1);
    EXPECT_EQ(At(23.5).chapter, 4);
    EXPECT_EQ(At(27.5).chapter, kRulesChapter);
    EXPECT_TRUE(At(28.5).muted);
    EXPECT_FALSE(At(29.5).muted);
    EXPECT_EQ(At(30.5).module, 3);
    EXPECT_EQ(At(31.5).module, 2);
    EXPECT_EQ(At(35.5).chapter, kHelpChapter);
}

namespace {
// A word of the issue that stands in exactly three chapters of the menu, found from the text
// itself so that the test follows the issue as it is written.
std::string WordInThreeChapters() {
    BuildContentTable();
    std::map<std::string, std::set<int>> where;
    for (int c : MenuOrderChapters()) {
        const int length = ChapterLineCount(c);
        for (int line = 0; line < length; ++line) {
            const std::string_view text = ContentAt(line, c).text;
            std::string word;
            for (std::size_t i = 0; i <= text.size(); ++i) {
                const char ch = i < text.size() ? text[i] : ' ';
                if (std::isalpha(static_cast<unsigned char>(ch))) {
                    word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                } else {
                    if (word.size() >= 7) where[word].insert(c);
                    word.clear();
                }
            }
        }
    }
    for (const auto& [word, chapters] : where) {
        if (chapters.size() != 3) continue;
        std::vector<FindHit> hits;
        FindAll(word, &hits);
        if (hits.size() >= 3 && hits.size() <= 8) return word;
    }
    return "";
}

bool Amber(std::uint32_t p) { return (p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) > 0x80 && (p & 0xFF) < 0x80; }
}  // namespace

TEST(Reading, FindStepsThroughEveryHitForwardAndBack) {
    const std::string word = WordInThreeChapters();
    ASSERT_FALSE(word.empty()) << "no word of the issue stands in exactly three chapters";
    std::vector<FindHit> all;
    FindAll(word, &all);
    const int n = static_cast<int>(all.size());

    // Each step gets 4.5 s: the wipes of another chapter take about 2.6 s.
    std::ostringstream s;
    s << "3 key tap Escape\n8 type /\n8.2 type " << word << "\n";
    std::vector<double> checks;
    double t = 9;
    for (int i = 0; i < n + 1; ++i, t += 4.5) {  // forward all the way round, and one more
        s << t << " key tap Return\n";
        checks.push_back(t + 4);
    }
    for (int i = 0; i < n; ++i, t += 4.5) {
        s << t << " key tap " << (i % 2 ? "Shift+F3" : "Shift+Return") << "\n";
        checks.push_back(t + 4);
    }
    // A word that is nowhere: said so, and nothing moves.
    s << t << " key tap Escape\n" << t + 0.5 << " type /\n";
    for (int i = 0; i < static_cast<int>(word.size()) + 2; ++i) s << t + 0.6 << " key tap Backspace\n";
    s << t + 1 << " type qzxqjv\n" << t + 1.5 << " key tap Return\n" << t + 3 << " end\n";
    const double notFoundAt = t + 1.5;

    struct Seen {
        int hit, chapter, top;
        bool marked;
    };
    std::vector<Seen> seen;
    std::size_t next = 0;
    onPump = [&](double now) {
        if (next >= checks.size() || now < checks[next]) return;
        ++next;
        const int i = FindCurrentHit();
        bool marked = false;
        if (i >= 0) {
            const FindHit& h = FindHits()[i];
            const std::uint32_t* f = NullDisplayLastFrame();
            const int y = chapterView.scrollOffset + 175 + 12 * (h.line - chapterView.topLine);
            int amber = 0;
            for (int dy = 0; dy < 12; ++dy)
                for (int dx = 0; dx < 9 * h.length; ++dx)
                    if (y + dy >= 0 && y + dy < kFrameHeight)
                        amber += Amber(f[(y + dy) * kFrameWidth + 23 + 9 * h.column + dx]);
            marked = amber > 9 * h.length * 12 / 3;
        }
        seen.push_back({i, chapterOnScreen, chapterView.topLine, marked});
    };
    RunReader(s.str());

    ASSERT_EQ(seen.size(), checks.size());
    // The editorial is chapter 11: the first step goes to its first hit on or after line 0.
    int expected = StepHit(all, -1, 11, 0, false);
    for (std::size_t k = 0; k < seen.size(); ++k) {
        SCOPED_TRACE(k);
        const FindHit& h = all[expected];
        EXPECT_EQ(seen[k].hit, expected);
        EXPECT_EQ(seen[k].chapter, h.chapter);
        EXPECT_GE(h.line, seen[k].top);
        EXPECT_LT(h.line, seen[k].top + 31);
        EXPECT_TRUE(seen[k].marked) << "the hit is not marked on the page";
        const bool backward = k + 1 > static_cast<std::size_t>(n);
        expected = backward ? (expected + n - 1) % n : (expected + 1) % n;
        if (k + 1 == static_cast<std::size_t>(n + 1)) expected = (seen[k].hit + n - 1) % n;
    }
    const Sample before = At(notFoundAt - 0.1), after = At(notFoundAt + 1);
    EXPECT_EQ(after.chapter, before.chapter);
    EXPECT_EQ(after.topLine, before.topLine);
    EXPECT_TRUE(FindHits().empty());
}

TEST(Reading, ThePlaceIsKeptBetweenRuns) {
    const fs::path dir = fs::temp_directory_path() / ("vqm-reading-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const std::string state = (dir / "varnholtquillmere" / "state").string();
    // Chapter 4 (Charts page, fourth row), eighteen pages down, Carbon, song 3, then Escape.
    std::ostringstream s;
    s << "3 key tap Escape\n";
    s << "8 key tap Tab\n8.2 key tap Tab\n8.4 key tap Tab\n8.6 key tap Tab\n8.8 key tap Tab\n9 key tap Tab\n";
    s << "9.2 key tap Return\n";             // the page-switch row: the Charts page
    double t = Taps(s, 10, "Shift+Tab", 6);  // back to the fourth row of the left column
    s << t << " key tap Return\n";
    t = Taps(s, 15, "PageDown", 18);
    s << t << " key down Down\n" << t + 0.2 << " key up Down\n";
    s << "20 key tap F2\n20.5 key tap 3\n22 key tap Escape\n";
    RunReader(s.str(), state);
    const Sample left = samples.back();
    EXPECT_EQ(left.chapter, 4);
    EXPECT_NEAR(left.topLine, 600, 10);
    EXPECT_EQ(left.skin, 2);
    EXPECT_EQ(left.module, 3);
    ASSERT_TRUE(fs::exists(state));

    RunReader("3 key tap Escape\n8 end\n", state);
    const Sample back = At(7.5);
    EXPECT_EQ(back.chapter, 4);
    EXPECT_EQ(back.topLine, left.topLine);
    EXPECT_EQ(back.skin, 2);
    EXPECT_EQ(back.module, 3);
    EXPECT_TRUE(buttonTable[kButtonMusic3].active);

    // A broken file: the editorial, as on a first start.
    std::ofstream(state) << "version=1\nchapter=4\nline=999999\n";
    RunReader("3 key tap Escape\n8 end\n", state);
    EXPECT_EQ(At(7.5).chapter, 11);
    EXPECT_EQ(At(7.5).skin, 1);
    fs::remove_all(dir);
}

// The session tool as a shell runs it: a place that cannot be written costs one line on stderr,
// and the run still ends with 0; a broken file is refused in one line too.
TEST(Reading, StateTroubleCostsOneLineAndExitZero) {
    const fs::path dir = fs::temp_directory_path() / ("vqm-reading-cli-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << "3 key tap Escape\n6 key tap Escape\n";
    std::ofstream(dir / "blocker") << "a file where the state folder should be";
    std::ofstream(dir / "junk") << std::string(100, '\x07') << "\n";
    struct Case {
        const char* name;
        std::string state;
    };
    const Case cases[] = {{"unwritable", (dir / "blocker" / "state").string()}, {"junk", (dir / "junk").string()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string err = (dir / "stderr.txt").string();
        const std::string cmd = "'" VQM_BINARY_DIR "/vqm-session' --script '" + (dir / "script.txt").string() +
                                "' --out '" + (dir / "out").string() + "' --state '" + c.state + "' >/dev/null 2>'" +
                                err + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(err);
        std::string line;
        int lines = 0;
        while (std::getline(in, line))
            if (line.find("varnholtquillmere:") == 0) ++lines;
        EXPECT_EQ(lines, 1);
    }
    fs::remove_all(dir);
}
