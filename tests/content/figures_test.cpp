// The dataset behind the charts, and the prose that quotes it.
//
// content/data/charts/world.json holds every month's sheets and productions. These tests check
// that its counts obey the Rules chapter (5-4-3-2-1 points, the tie rules), that its names read as
// chosen by hand, and that every figure the prose chapters quote is either looked up in it or
// marked in content/data/text/figures.tsv as the writer's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "content/credits.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// A small JSON reader: enough for the dataset (objects, arrays, strings, integers, null).

struct Json {
    // A default-made Json is Null with number 0, empty text and no children. Value() fills just
    // the member that matches the kind it sets, so reading the wrong member gives 0 or an empty
    // value, not an error.
    enum Kind { Null, Number, String, Array, Object } kind = Null;
    long long number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> fields;

    // Searches the fields in order and returns the first match, so a repeated key yields its
    // earliest value. A missing key, or a lookup on something that is not an object, returns one
    // shared Null value. That makes chains such as j["a"]["b"] work, but a misspelt key reads as
    // 0, "" or an empty list without complaint. The shared value is static because the method
    // returns a reference.
    const Json& operator[](const std::string& key) const {
        static const Json none;
        for (const auto& f : fields)
            if (f.first == key) return f.second;
        return none;
    }
};

// A recursive descent reader with one cursor, pos_, which the private helpers move forward. It
// reads one value from where the cursor stands and does not look at what follows it.
class JsonReader {
public:
    explicit JsonReader(const std::string& s) : s_(s) {}

    // Picks the kind from the first character after white space and calls itself for nested
    // values. On return the cursor stands just past the value, which the loops for objects and
    // arrays rely on. Malformed input leaves through an exception, so a caller gets a whole value
    // or none.
    Json Value() {
        Skip();
        Json v;
        if (pos_ >= s_.size()) throw std::runtime_error("unexpected end");
        const char c = s_[pos_];
        if (c == '{') {
            v.kind = Json::Object;
            ++pos_;
            // White space is skipped before the first test and after each pass, so Peek() sees
            // either the closing brace or the next key. If the text ends early, Peek() gives '\0',
            // the loop goes on, and Str() throws because it finds no opening quote.
            for (Skip(); Peek() != '}'; Skip()) {
                std::string key = Str();
                Skip();
                Expect(':');
                v.fields.emplace_back(key, Value());
                Skip();
                // A comma is stepped over when it is there and not demanded, so the reader also
                // takes a comma before the closing bracket.
                if (Peek() == ',') ++pos_;
            }
            ++pos_;
        } else if (c == '[') {
            v.kind = Json::Array;
            ++pos_;
            // The same scheme as for objects. Here a text that ends early is caught by the length
            // check at the top of the nested Value().
            for (Skip(); Peek() != ']'; Skip()) {
                v.items.push_back(Value());
                Skip();
                if (Peek() == ',') ++pos_;
            }
            ++pos_;
        } else if (c == '"') {
            v.kind = Json::String;
            v.text = Str();
        } else if (s_.compare(pos_, 4, "null") == 0) {
            // The kind is Null already, so the cursor just has to pass the four letters.
            pos_ += 4;
        } else {
            v.kind = Json::Number;
            std::size_t used = 0;
            // At most 24 characters are copied, enough for the longest long long with its sign, so
            // the rest of the file is not copied for each number. stoll stops at the first
            // character that is no digit and reports the count in used: "330, ..." gives 330 and
            // moves the cursor by 3. Text that starts no number, such as true, makes stoll throw.
            v.number = std::stoll(s_.substr(pos_, 24), &used);
            pos_ += used;
        }
        return v;
    }

private:
    // Gives '\0' at the end of the text, so callers can compare the next character without a
    // bounds check of their own.
    char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    void Skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    // Throws unless the next character is c, and steps over it otherwise.
    void Expect(char c) {
        if (Peek() != c) throw std::runtime_error(std::string("expected ") + c);
        ++pos_;
    }
    // Reads a quoted string and leaves the cursor after the closing quote. It serves both keys and
    // values.
    std::string Str() {
        Expect('"');
        std::string out;
        while (Peek() != '"') {
            // Peek() gives '\0' at the end of the text, which is not a quote, so the loop
            // condition alone would not stop there.
            if (pos_ >= s_.size()) throw std::runtime_error("unterminated string");
            char c = s_[pos_++];
            if (c == '\\') {
                // The character after a backslash is taken here, before the loop looks for a
                // closing quote, so an escaped quote becomes part of the string instead of ending
                // it. A quote, a backslash or a slash stands for itself.
                const char e = s_[pos_++];
                // The dataset is written with its accents as UTF-8, so only the simple escapes occur.
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                continue;
            }
            out += c;
        }
        ++pos_;
        return out;
    }

    // A reference, not a copy: the text must outlive the reader. LoadWorld() keeps it in a named
    // local for that reason, and a temporary string passed to the constructor would be gone before
    // Value() runs.
    const std::string& s_;
    std::size_t pos_ = 0;
};

// A file that cannot be opened gives an empty string. Callers that compare two files therefore
// check for emptiness first, since two missing files would otherwise count as equal.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---------------------------------------------------------------------------------------------
// The world as the charts count it.

struct Production {
    // The party is the name of the gathering where the production was first shown, and is empty
    // when the dataset has null there.
    std::string title, group, type, party;
    int issue = 0, votes = 0, points = 0;
};

// The place "online" has a meaning of its own: PartyOfMonth() passes over such a party.
struct Party {
    std::string name, place;
    int issue = 0, visitors = 0;
};

// A group's standing over a set of months: the sum of its points, the points of its best single
// production, and how many productions it has. Groups() compares them in that order.
struct GroupScore {
    std::string name;
    int points = 0, best = 0, count = 0;
};

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// Issue 1 is November 2006, hence the 10, the index of November counted from 0. Issue 2 gives (10
// + 1) / 12 = 0, still 2006, and issue 3 gives 12 / 12 = 1, so 2007.
int YearOf(int issue) { return 2006 + (10 + issue - 1) / 12; }
// Uses the same offset as YearOf(), and the two must change together. Issue 40 gives 49 % 12 = 1
// and 49 / 12 = 4, so "February 2010".
std::string MonthName(int issue) {
    return std::string(kMonths[(10 + issue - 1) % 12]) + " " + std::to_string(YearOf(issue));
}

// Holds the dataset as loaded and derives the rankings on request, so nothing computed is stored
// that could go out of step. Months are known by their issue number, from 1 to issue.
struct World {
    int issue = 0;
    std::map<int, int> sheets;
    std::map<int, std::vector<int>> placesFilled;  // sheets naming 1..5 productions
    std::vector<Production> prods;
    std::vector<Party> parties;
    // The handles keep the order of the dataset's member list.
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;  // name, handles
    // A set, so a town that is home to several groups is one name in the stem checks.
    std::set<std::string> homes;

    // Productions of the given months, best first by points, then votes, then title (rule 5.3).
    std::vector<Production> Chart(const std::set<int>& months) const {
        std::vector<Production> out;
        for (const auto& p : prods)
            if (months.count(p.issue)) out.push_back(p);
        // std::sort does not keep the order of equal elements, so the result is fixed only if no
        // two productions compare equal. The title as last key ensures that as long as titles are
        // unique, which the Dataset tests check.
        std::sort(out.begin(), out.end(), [](const Production& a, const Production& b) {
            if (a.points != b.points) return a.points > b.points;
            if (a.votes != b.votes) return a.votes > b.votes;
            return a.title < b.title;
        });
        return out;
    }

    // Groups best first by points, then best production, then number of productions (rule 7.2).
    std::vector<GroupScore> Groups(const std::set<int>& months) const {
        // Indexing the map creates a zeroed score at a group's first production, so a group with
        // nothing in these months is absent from the result rather than listed with 0 points.
        std::map<std::string, GroupScore> by;
        for (const auto& p : prods) {
            if (!months.count(p.issue)) continue;
            GroupScore& g = by[p.group];
            g.name = p.group;
            g.points += p.points;
            g.best = std::max(g.best, p.points);
            ++g.count;
        }
        std::vector<GroupScore> out;
        for (auto& kv : by) out.push_back(kv.second);
        // Groups equal in all three keys come out in no promised order. The test of the tie rules
        // checks the first two places, so lower ranks may still share all three.
        std::sort(out.begin(), out.end(), [](const GroupScore& a, const GroupScore& b) {
            if (a.points != b.points) return a.points > b.points;
            if (a.best != b.best) return a.best > b.best;
            return a.count > b.count;
        });
        return out;
    }

    // Issues after the current one are left out, so the first and the last year may hold fewer
    // than twelve months: 2006 gives {1, 2}. A year outside the run of issues gives an empty set.
    std::set<int> Year(int year) const {
        std::set<int> s;
        for (int i = 1; i <= issue; ++i)
            if (YearOf(i) == year) s.insert(i);
        return s;
    }

    // The Party Of The Month (rule 8.2): most charted productions first shown there, then visitors.
    const Party* PartyOfMonth(int month) const {
        const Party* best = nullptr;
        // Starting at -1 lets a party where nothing charted was shown win over no party at all. It
        // also means the second half of the test below, which reads best, is reached only once
        // best points to a party.
        int bestShown = -1;
        for (const auto& p : parties) {
            // Online events cannot be Party Of The Month. If the month has no other party, the
            // result is null and the caller has to check for it.
            if (p.issue != month || p.place == "online") continue;
            int shown = 0;
            // Adds 1 for each production of that month first shown at this party. The comparison
            // of month and name yields 0 or 1.
            for (const auto& q : prods) shown += q.issue == month && q.party == p.name;
            if (shown > bestShown || (shown == bestShown && p.visitors > best->visitors)) {
                best = &p;
                bestShown = shown;
            }
        }
        // The pointer leads into parties, so it holds only as long as this World lives unchanged.
        // Between parties level on both counts the earlier one in the dataset stays.
        return best;
    }
};

// Turns the JSON tree into plain records. Since a missing key reads as 0 or empty text, a renamed
// field in the dataset shows up in the checks that follow and not here. A missing file does stop
// here: the reader throws on empty text.
World LoadWorld() {
    const std::string text = ReadText(fs::path(VQM_SOURCE_DIR) / "content/data/charts/world.json");
    const Json j = JsonReader(text).Value();
    World w;
    w.issue = static_cast<int>(j["issue"].number);
    // JSON keys are strings, so the month number has to be converted. The map then sorts by
    // number, where the strings would put "10" before "2".
    for (const auto& f : j["sheets"].fields) w.sheets[std::stoi(f.first)] = static_cast<int>(f.second.number);
    for (const auto& f : j["places_filled"].fields) {
        // The list keeps its order, because the position carries meaning: entry 0 counts the
        // sheets that name one production, entry 4 those that name five.
        for (const auto& n : f.second.items) w.placesFilled[std::stoi(f.first)].push_back(static_cast<int>(n.number));
    }
    for (const auto& p : j["productions"].items) {
        // The values fill Production by position, the four strings first and then issue, votes and
        // points. Reordering the struct's members of one type would swap the data without an error
        // from the compiler.
        w.prods.push_back({p["title"].text, p["group"].text, p["type"].text, p["party"].text,
                           static_cast<int>(p["issue"].number), static_cast<int>(p["votes"].number),
                           static_cast<int>(p["points"].number)});
    }
    for (const auto& p : j["parties"].items) {
        w.parties.push_back({p["name"].text, p["place"].text, static_cast<int>(p["issue"].number),
                             static_cast<int>(p["visitors"].number)});
    }
    for (const auto& g : j["groups"].items) {
        std::vector<std::string> handles;
        for (const auto& m : g["members"].items) handles.push_back(m["handle"].text);
        w.groups.emplace_back(g["name"].text, handles);
        w.homes.insert(g["home"].text);
    }
    return w;
}

// Loaded at the first call and shared by the tests of this process. The tests take it as const, so
// none can change what another sees, and references into it stay valid to the end.
const World& TheWorld() {
    static const World w = LoadWorld();
    return w;
}

// ---------------------------------------------------------------------------------------------
// The counts obey the rules.

TEST(Dataset, EveryMonthsPointsAreWhatItsSheetsGive) {
    // Counts each month from two sides: from the sheets, which say how many places were filled,
    // and from the productions, which say what they received. Both must give the same number of
    // votes and of points.
    const World& w = TheWorld();
    ASSERT_EQ(w.sheets.size(), static_cast<std::size_t>(w.issue));
    for (int m = 1; m <= w.issue; ++m) {
        SCOPED_TRACE(MonthName(m));
        const std::vector<int>& filled = w.placesFilled.at(m);
        ASSERT_EQ(filled.size(), 5u);
        int sheets = 0, names = 0, points = 0;
        for (int k = 1; k <= 5; ++k) {
            const int n = filled[static_cast<std::size_t>(k - 1)];
            sheets += n;
            names += n * k;
            // The sum 5 + 4 + ... over k places is k * (11 - k) / 2: 5 for one place, 12 for
            // three, 15 for five. One of k and 11 - k is even, so the division is exact. With two
            // sheets naming three and one naming five, that is 3 sheets, 6 + 5 = 11 names and 24 +
            // 15 = 39 points.
            points += n * k * (11 - k) / 2;  // a sheet naming k productions gives 5 + 4 + ... for k places
        }
        EXPECT_EQ(sheets, w.sheets.at(m));
        int votes = 0, got = 0;
        std::set<std::string> titles;
        for (const auto& p : w.Chart({m})) {
            EXPECT_GE(p.votes, 1) << p.title << ": only named productions are charted";
            EXPECT_LE(p.votes, sheets) << p.title;
            // A vote is worth from 1 to 5 points, so a production's points lie between its votes
            // and five times its votes.
            EXPECT_GE(p.points, p.votes) << p.title;
            EXPECT_LE(p.points, 5 * p.votes) << p.title;
            EXPECT_TRUE(titles.insert(p.title).second) << p.title << " twice: the title could not break a tie";
            votes += p.votes;
            got += p.points;
        }
        // A name on a sheet is one vote for one production, so the votes of the month add up to
        // the names written.
        EXPECT_EQ(votes, names);
        EXPECT_EQ(got, points);
    }
}

TEST(Dataset, TheTieRulesSettleEveryGroupRace) {
    const World& w = TheWorld();
    // The months one by one, then the calendar years, each as a label for the messages and the set
    // of issues it covers.
    std::vector<std::pair<std::string, std::set<int>>> races;
    for (int m = 1; m <= w.issue; ++m) races.emplace_back(MonthName(m), std::set<int>{m});
    for (int y = YearOf(1); y <= YearOf(w.issue); ++y) races.emplace_back(std::to_string(y), w.Year(y));
    for (const auto& [what, months] : races) {
        const std::vector<GroupScore> g = w.Groups(months);
        ASSERT_FALSE(g.empty()) << what;
        // A single group has nobody to tie with, and g[1] below needs a second entry.
        if (g.size() < 2) continue;
        // The race is settled if the first two differ in at least one of the three keys. As the
        // list is sorted by them, a tie for first place would have to show between these two.
        EXPECT_FALSE(g[0].points == g[1].points && g[0].best == g[1].best && g[0].count == g[1].count)
            << what << ": " << g[0].name << " and " << g[1].name << " cannot be told apart";
    }
}

// Lower-case words of a name, split at spaces, hyphens and dots.
std::vector<std::string> Words(const std::string& name) {
    std::vector<std::string> out;
    std::string cur;
    // The added space ends the last word, so no separate step is needed after the loop.
    for (char c : name + " ") {
        // Bytes with the high bit set are parts of accented UTF-8 letters and belong to the word;
        // without them such a name would fall apart at the accent. Any other character that is
        // neither letter nor digit ends the word, so "Dally K" gives "dally" and "k".
        if (std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80)) {
            cur += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!cur.empty()) {
            out.push_back(cur);
            cur.clear();
        }
    }
    return out;
}

TEST(Dataset, NamesReadAsChosenByHand) {
    const World& w = TheWorld();
    std::set<std::string> titles;
    for (const auto& p : w.prods) {
        std::vector<std::string> words = Words(p.title);
        // Sorting puts equal words side by side, which is where adjacent_find looks.
        std::sort(words.begin(), words.end());
        EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end()) << p.title << " repeats a word";
        EXPECT_TRUE(titles.insert(p.title).second) << p.title << " is used twice";
    }
    // A stem is the first or the last four letters of a handle; none may begin or end more than two.
    std::map<std::string, std::vector<std::string>> stems;
    std::set<std::string> handles;
    for (const auto& [group, members] : w.groups) {
        for (const std::string& h : members) {
            EXPECT_TRUE(handles.insert(h).second) << h << " is in two groups";
            std::vector<std::string> words = Words(h);
            std::sort(words.begin(), words.end());
            EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end()) << h << " repeats a word";
            std::string letters;
            // The parts are joined first, so a stem may run across a space or hyphen in the
            // handle.
            for (const std::string& part : Words(h)) letters += part;
            if (letters.size() < 4) continue;
            // The hyphen shows which end the stem came from and keeps the two kinds apart in one
            // map: "dallyk" is entered under "dall-" and "-llyk". A handle of just four letters is
            // entered at both ends too.
            stems[letters.substr(0, 4) + "-"].push_back(h);
            stems["-" + letters.substr(letters.size() - 4)].push_back(h);
        }
    }
    for (const auto& [stem, users] : stems) {
        EXPECT_LE(users.size(), 2u) << stem << " is shared by " << users.size() << " handles, " << users[0]
                                    << " among them";
    }
}

// Letters and digits of a name, lower case: "Dally K" and "dallyk" are the same name to a reader.
std::string Folded(const std::string& name) {
    std::string out;
    for (const std::string& w : Words(name)) out += w;
    return out;
}

// The Levenshtein distance: the fewest insertions, deletions and substitutions that turn a into b.
// One row of the table is enough, as a cell needs just its left, upper and upper-left neighbours.
// It compares bytes, so an accented letter can count as more than one edit.
int EditDistance(const std::string& a, const std::string& b) {
    std::vector<int> row(b.size() + 1);
    // The row for an empty a: reaching the first j characters of b takes j insertions. If a is
    // empty, this row is the result, so "" against "abc" gives 3.
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diag = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // row[j] still holds the value of the previous row. It is saved before being
            // overwritten because the next column needs it as its upper-left neighbour.
            const int up = row[j];
            // The three choices are deleting from a, inserting from b, and substituting, which
            // costs 0 when the characters agree.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] != b[j - 1])});
            diag = up;
        }
    }
    return row[b.size()];
}

// The cases cover substitutions at the front, three letters inserted in the middle ("sorby" to
// "sorrowby"), an empty name and two equal ones.
TEST(Names, EditDistanceCountsSingleEdits) {
    const struct {
        const char* a;
        const char* b;
        int d;
    } cases[] = {
        {"wexter", "bexter", 1}, {"dalliver", "tolliver", 2}, {"quibble", "gribble", 2}, {"sorby", "sorrowby", 3},
        {"", "abc", 3},          {"nib9", "nib9", 0}};
    for (const auto& c : cases) EXPECT_EQ(EditDistance(c.a, c.b), c.d) << c.a << " / " << c.b;
}

// Two members of one crew whose handles differ by a letter or two read as one name typed twice.
TEST(Names, NoNearDoublesInACrew) {
    for (const auto& [group, members] : TheWorld().groups) {
        for (std::size_t i = 0; i < members.size(); ++i) {
            for (std::size_t j = i + 1; j < members.size(); ++j) {
                // Folding comes first, so handles that differ only in case or spacing are at
                // distance 0 and fail. The distance cannot exceed the length of the longer name,
                // so two handles of one or two letters in the same crew fail as well.
                EXPECT_GT(EditDistance(Folded(members[i]), Folded(members[j])), 2)
                    << group << ": " << members[i] << " and " << members[j] << " are near-doubles";
            }
        }
    }
}

// The stems of a word: its first and last four letters, and every four-letter run that starts on
// a doubled consonant inside it ("-rrow-", "-ddle-"), for words of five letters or more.
std::vector<std::string> Stems(const std::string& word) {
    std::vector<std::string> out;
    if (word.size() < 5) return out;
    out.push_back(word.substr(0, 4) + "-");
    out.push_back("-" + word.substr(word.size() - 4));
    // The bound keeps the four-letter run inside the word, so a doubled consonant in the last
    // three letters gives no stem. The start at 1 leaves the first letter to the front stem.
    for (std::size_t k = 1; k + 4 <= word.size(); ++k) {
        const char c = word[k];
        // The vowels are listed in lower case, so the word must come from Words(). The isalpha
        // test keeps out doubled digits and the bytes of accented letters.
        if (c == word[k + 1] && std::isalpha(static_cast<unsigned char>(c)) && !std::strchr("aeiou", c))
            out.push_back("-" + word.substr(k, 4) + "-");
    }
    return out;
}

// Every name of the scene: handles, groups, their home towns and the composers.
TEST(Names, NoStemSharedByMoreThanTwoNames) {
    const World& w = TheWorld();
    std::vector<std::string> names(w.homes.begin(), w.homes.end());
    for (const auto& [group, members] : w.groups) {
        names.push_back(group);
        names.insert(names.end(), members.begin(), members.end());
    }
    names.push_back(kSidComposer);
    for (const TuneCredit& m : kModuleCredits) names.push_back(m.composer);
    // Sets of names, so a name that yields the same stem twice, or appears twice in the list,
    // counts once.
    std::map<std::string, std::set<std::string>> users;
    for (const std::string& n : names) {
        for (const std::string& word : Words(n)) {
            for (const std::string& stem : Stems(word)) users[stem].insert(n);
        }
    }
    for (const auto& [stem, who] : users) {
        // The streamed part is evaluated only when the check fails. There are at least three names
        // then, so stepping two places past the first stays inside the set.
        EXPECT_LE(who.size(), 2u) << stem << " is shared by " << who.size() << " names: " << *who.begin() << ", "
                                  << *std::next(who.begin()) << ", " << *std::next(who.begin(), 2) << "...";
    }
}

// "harrowmere" has its doubled consonant at index 2, which gives "-rrow-". "kiln" is below five
// letters and gives nothing.
TEST(Names, StemsIncludeDoubledConsonantRuns) {
    const std::vector<std::string> s = Stems("harrowmere");
    EXPECT_NE(std::find(s.begin(), s.end(), "-rrow-"), s.end());
    EXPECT_NE(std::find(s.begin(), s.end(), "harr-"), s.end());
    EXPECT_NE(std::find(s.begin(), s.end(), "-mere"), s.end());
    EXPECT_TRUE(Stems("kiln").empty());
}

// A word that turns up in title after title shows the recipe. Issues of a diskmag share its name
// by right; joining words and numerals are not a vocabulary.
TEST(Names, NoTitleWordInMoreThanThreeTitles) {
    // Words that the count passes over however often they occur. Words under three letters are
    // dropped by the length test further down.
    static const std::set<std::string> kJoins = {"the",  "and",  "for",   "from",  "with",
                                                 "into", "over", "under", "until", "after"};
    std::map<std::string, std::vector<std::string>> titles;
    for (const auto& p : TheWorld().prods) {
        if (p.type == "mag") continue;
        std::vector<std::string> words = Words(p.title);
        std::sort(words.begin(), words.end());
        // A word repeated within one title counts once; unique needs the sorted order to find the
        // repeats.
        words.erase(std::unique(words.begin(), words.end()), words.end());
        for (const std::string& word : words) {
            const bool letters = std::all_of(word.begin(), word.end(),
                                             [](char c) { return !std::isdigit(static_cast<unsigned char>(c)); });
            // Words with a digit in them are left out whole, which covers numerals and names such
            // as "Xmas09".
            if (word.size() >= 3 && letters && !kJoins.count(word)) titles[word].push_back(p.title);
        }
    }
    for (const auto& [word, used] : titles) {
        EXPECT_LE(used.size(), 3u) << "\"" << word << "\" is in " << used.size() << " titles, " << used[0] << " and "
                                   << used[1] << " among them";
    }
}

// ---------------------------------------------------------------------------------------------
// The figures the prose quotes.

// A figure as the table states it: a number, or a name or phrase to compare as text.
struct Value {
    // Tells which of the two members below counts; the other keeps its empty value.
    bool isNumber = false;
    long long number = 0;
    std::string text;
};

Value Num(long long n) { return {true, n, ""}; }
Value Text(std::string s) { return {false, 0, std::move(s)}; }

// Digits, number words ("twenty-four") and ordinals ("eighteenth") up to ninety-nine.
bool ParseNumber(std::string s, long long& out) {
    // The string came in by value, so lowering its case does not touch the caller's text.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An empty string would pass all_of, so it is ruled out first; it ends below with false.
    if (!s.empty() &&
        std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        out = std::stoll(s);
        return true;
    }
    static const std::map<std::string, int> kWords = {
        {"one", 1},         {"two", 2},         {"three", 3},      {"four", 4},       {"five", 5},
        {"six", 6},         {"seven", 7},       {"eight", 8},      {"nine", 9},       {"ten", 10},
        {"eleven", 11},     {"twelve", 12},     {"thirteen", 13},  {"fourteen", 14},  {"fifteen", 15},
        {"sixteen", 16},    {"seventeen", 17},  {"eighteen", 18},  {"nineteen", 19},  {"twenty", 20},
        {"thirty", 30},     {"forty", 40},      {"fifty", 50},     {"first", 1},      {"second", 2},
        {"third", 3},       {"fourth", 4},      {"fifth", 5},      {"sixth", 6},      {"seventh", 7},
        {"eighth", 8},      {"ninth", 9},       {"tenth", 10},     {"eleventh", 11},  {"twelfth", 12},
        {"thirteenth", 13}, {"fourteenth", 14}, {"fifteenth", 15}, {"sixteenth", 16}, {"seventeenth", 17},
        {"eighteenth", 18}, {"nineteenth", 19}, {"twentieth", 20}, {"sixty", 60},     {"seventy", 70},
        {"eighty", 80},     {"ninety", 90},     {"hundred", 100}};
    long long total = 0;
    std::stringstream parts(s);
    std::string part;
    bool any = false;
    // The parts between hyphens are added up: "twenty-four" is 20 + 4 = 24. One unknown part
    // refuses the whole word, so "two-part" is no number, and out is left as it was.
    while (std::getline(parts, part, '-')) {
        const auto it = kWords.find(part);
        if (it == kWords.end()) return false;
        total += it->second;
        any = true;
    }
    out = total;
    return any;
}

// A chapter's lines as the reader sees them: kind digit and markup stripped.
std::vector<std::string> ChapterLines(int chapter) {
    char name[32];
    std::snprintf(name, sizeof name, "chapter%02d.txt", chapter);
    std::ifstream in(fs::path(VQM_SOURCE_DIR) / "content/data/text" / name);
    std::vector<std::string> out;
    std::string row;
    while (std::getline(in, row)) {
        std::string text;
        // The first two characters of a row are not shown to the reader, so the text starts at
        // index 2. A shorter row becomes an empty line.
        for (std::size_t i = 2; i < row.size(); ++i) {
            // A doubled brace stands for one real brace. This test must come before the one for
            // markup, which would take the same character as the start of a tag. With both rules,
            // the text "a{x}b{{c" reads "ab{c".
            if (row[i] == '{' && i + 1 < row.size() && row[i + 1] == '{') {
                text += '{';
                ++i;
            } else if (row[i] == '{') {
                // The index lands on the closing brace and the loop's own step moves past it.
                // Markup that is not closed drops the rest of the line.
                i = row.find('}', i);
                if (i == std::string::npos) break;
            } else {
                text += row[i];
            }
        }
        // Empty lines are kept too, so entry i is line i + 1 of the file. The line numbers in
        // figures.tsv depend on that.
        out.push_back(text);
    }
    return out;
}

// A table row that starts with its rank: a box bar, the number, a box bar.
bool IsRankedRow(const std::string& line) {
    static const std::string bar = "\u2502";
    std::size_t at = line.find(bar);
    // Only spaces may stand before the first bar.
    if (at == std::string::npos || line.find_first_not_of(' ') != at) return false;
    at = line.find_first_not_of(' ', at + bar.size());
    // If nothing follows the bar, at and end are both npos and the next test refuses the row. It
    // likewise refuses a header, where no digit follows: end equals at. A row such as "│ 12 │
    // Title" passes.
    const std::size_t end = line.find_first_not_of("0123456789", at);
    return end != at && end != std::string::npos &&
           line.compare(line.find_first_not_of(' ', end), bar.size(), bar) == 0;
}

// Looks a query up in the world. Queries are a name and arguments separated by spaces; a name
// or title argument, which may hold spaces, always comes last.
bool Lookup(const World& w, const std::string& query, Value& out, std::string& why) {
    // Works as a small command line: the first word picks the branch, and the branch reads its
    // arguments from the same stream. On success out is set and the result is true; on failure why
    // says what was wrong.
    std::stringstream in(query);
    std::string name;
    in >> name;
    // Each call takes the next number from the stream, so the calls must happen in the order the
    // query writes its arguments. A missing argument gives -1.
    auto intArg = [&in]() {
        long long v = -1;
        in >> v;
        return static_cast<int>(v);
    };
    // Takes whatever is left of the query, without the space in front, so it must be the last
    // argument read.
    auto restArg = [&in]() {
        std::string rest;
        std::getline(in, rest);
        return rest.empty() ? rest : rest.substr(rest.find_first_not_of(' '));
    };
    // Ranks count from 1 as in print. A rank beyond the chart gives false and leaves p alone.
    auto chartOf = [&w](int month, int rank, Production& p) {
        const auto c = w.Chart({month});
        if (rank < 1 || rank > static_cast<int>(c.size())) return false;
        p = c[static_cast<std::size_t>(rank - 1)];
        return true;
    };
    auto groupOf = [](const std::vector<GroupScore>& g, int rank, GroupScore& s) {
        if (rank < 1 || rank > static_cast<int>(g.size())) return false;
        s = g[static_cast<std::size_t>(rank - 1)];
        return true;
    };
    Production p;
    GroupScore g, h;
    if (name == "issue") {
        out = Num(w.issue);
    } else if (name == "month") {  // month I: the month issue I covers
        out = Text(MonthName(intArg()));
    } else if (name == "sheets") {
        const int m = intArg();
        // The comma operator sets the reason and then returns false, in one statement. The other
        // branches fail in the same way.
        if (!w.sheets.count(m)) return why = "no such month", false;
        out = Num(w.sheets.at(m));
    } else if (name == "sheets_total") {
        long long n = 0;
        for (const auto& kv : w.sheets) n += kv.second;
        out = Num(n);
    } else if (name == "releases") {
        out = Num(static_cast<long long>(w.Chart({intArg()}).size()));
    } else if (name == "release_change") {  // releases I minus releases of the month before
        const int m = intArg();
        // Both sizes are made signed before the subtraction, since a month with fewer releases
        // than the one before must give a negative number. For issue 1 the month before is empty
        // and the result is its whole count.
        out = Num(static_cast<long long>(w.Chart({m}).size()) - static_cast<long long>(w.Chart({m - 1}).size()));
    } else if (name == "groups") {
        out = Num(static_cast<long long>(w.Groups({intArg()}).size()));
    } else if (name == "group_name" || name == "group_points") {  // MONTH RANK
        // The month is read into a variable first. C++ does not fix the order in which function
        // arguments are evaluated, so two intArg() calls in one argument list could swap month and
        // rank.
        const int m = intArg();
        if (!groupOf(w.Groups({m}), intArg(), g)) return why = "no such rank", false;
        out = name == "group_name" ? Text(g.name) : Num(g.points);
    } else if (name == "group_margin") {  // MONTH A B: points of rank A minus rank B
        const auto r = w.Groups({intArg()});
        // The || runs its left side first, so the ranks are read in the order A, B.
        if (!groupOf(r, intArg(), g) || !groupOf(r, intArg(), h)) return why = "no such rank", false;
        out = Num(g.points - h.points);
    } else if (name == "year_name" || name == "year_points") {  // YEAR RANK
        const int y = intArg();
        if (!groupOf(w.Groups(w.Year(y)), intArg(), g)) return why = "no such rank", false;
        out = name == "year_name" ? Text(g.name) : Num(g.points);
    } else if (name == "year_margin") {  // YEAR A B
        const auto r = w.Groups(w.Year(intArg()));
        if (!groupOf(r, intArg(), g) || !groupOf(r, intArg(), h)) return why = "no such rank", false;
        out = Num(g.points - h.points);
    } else if (name == "alltime_name") {
        std::set<int> all;
        for (int m = 1; m <= w.issue; ++m) all.insert(m);
        if (!groupOf(w.Groups(all), intArg(), g)) return why = "no such rank", false;
        out = Text(g.name);
    } else if (name == "span_points") {  // FROM TO GROUP: a group's points over months FROM..TO
        // Declarators are initialised from left to right, so from is read before to.
        const int from = intArg(), to = intArg();
        const std::string group = restArg();
        long long n = 0;
        // Both end months count, and the group's name must match exactly.
        for (const auto& q : w.prods) n += (q.group == group && q.issue >= from && q.issue <= to) ? q.points : 0;
        out = Num(n);
    } else if (name == "gotm_count") {  // YEAR GROUP: months of the year the group won
        const int y = intArg();
        const std::string group = restArg();
        long long n = 0;
        // Taking element 0 needs a month with at least one group, which the test of the tie rules
        // asserts for each month.
        for (int m : w.Year(y)) n += w.Groups({m})[0].name == group;
        out = Num(n);
    } else if (name == "chart_title" || name == "chart_points" || name == "chart_group") {  // MONTH RANK
        const int m = intArg();
        if (!chartOf(m, intArg(), p)) return why = "no such rank", false;
        out = name == "chart_title" ? Text(p.title) : name == "chart_group" ? Text(p.group) : Num(p.points);
    } else if (name == "title_points" || name == "title_rank") {  // TITLE
        const std::string title = restArg();
        const auto it =
            std::find_if(w.prods.begin(), w.prods.end(), [&](const Production& q) { return q.title == title; });
        if (it == w.prods.end()) return why = "no production called " + title, false;
        if (name == "title_points") {
            out = Num(it->points);
        } else {
            // The rank is the position in the chart of the production's own month, counted from 1.
            // The production is sure to be found there, as that chart includes everything from its
            // issue.
            const auto c = w.Chart({it->issue});
            out = Num(std::find_if(c.begin(), c.end(), [&](const Production& q) { return q.title == title; }) -
                      c.begin() + 1);
        }
    } else if (name == "party_name" || name == "party_visitors" || name == "party_releases") {  // MONTH
        const int m = intArg();
        const Party* party = w.PartyOfMonth(m);
        if (!party) return why = "no party that month", false;
        long long shown = 0;
        // The same count PartyOfMonth() ranks by, made again because that method returns just the
        // party.
        for (const auto& q : w.prods) shown += q.issue == m && q.party == party->name;
        out = name == "party_name" ? Text(party->name) : Num(name == "party_visitors" ? party->visitors : shown);
    } else if (name == "xmas_entries" || name == "xmas_best_title" || name == "xmas_best_points" ||
               name == "xmas_entries_of") {
        std::vector<Production> games;
        for (const auto& q : w.prods)
            if (q.party == "Xmas09") games.push_back(q);
        if (games.empty()) return why = "no Xmas09 entries", false;
        // The entries may be spread over several issues, so the chart is built over the months in
        // which they appear.
        std::set<int> months;
        for (const auto& q : games) months.insert(q.issue);
        const auto c = w.Chart(months);
        // That chart also holds productions from elsewhere. As it runs best first, the first
        // Xmas09 entry in it is the best one, and there is one because games is not empty.
        const auto best = std::find_if(c.begin(), c.end(), [](const Production& q) { return q.party == "Xmas09"; });
        if (name == "xmas_entries_of") {
            const std::string group = restArg();
            out = Num(std::count_if(games.begin(), games.end(), [&](const Production& q) { return q.group == group; }));
        } else {
            out = name == "xmas_entries"      ? Num(static_cast<long long>(games.size()))
                  : name == "xmas_best_title" ? Text(best->title)
                                              : Num(best->points);
        }
    } else if (name == "closest_margin" || name == "closest_month") {  // the narrowest group race so far
        // The starting margin is far above a real one, so the first month with two groups replaces
        // it. The strict comparison keeps the earliest month when margins are equal.
        int bestMonth = 0, bestMargin = 1 << 30;
        for (int m = 1; m <= w.issue; ++m) {
            const auto r = w.Groups({m});
            if (r.size() > 1 && r[0].points - r[1].points < bestMargin) {
                bestMargin = r[0].points - r[1].points;
                bestMonth = m;
            }
        }
        out = name == "closest_margin" ? Num(bestMargin) : Text(MonthName(bestMonth));
    } else if (name == "group_releases" || name == "group_best_rank") {  // MONTH GROUP
        const int m = intArg();
        const std::string group = restArg();
        const auto c = w.Chart({m});
        long long n = 0, best = 0;
        for (std::size_t k = 0; k < c.size(); ++k) {
            if (c[k].group != group) continue;
            ++n;
            // The chart runs best first, so the first match is the group's best rank; 0 means none
            // has been found yet.
            if (!best) best = static_cast<long long>(k + 1);
        }
        if (!n) return why = group + " charted nothing that month", false;
        out = Num(name == "group_releases" ? n : best);
    } else if (name == "chart_rows") {  // CHAPTER: the ranked rows a generated chapter's tables print
        long long n = 0;
        for (const std::string& l : ChapterLines(intArg())) n += IsRankedRow(l);
        out = Num(n);
    } else if (name == "chart_year") {  // the year the yearly pages cover: the last complete one
        // The remainder is 11 in December, when the current year is complete; in other months the
        // year before is taken. Issue 38 is December 2009 and gives 2009, and issue 40, February
        // 2010, gives 2009 too.
        out = Num(YearOf(w.issue) - ((10 + w.issue - 1) % 12 == 11 ? 0 : 1));
    } else if (name == "most_sheets_name") {  // MONTH: the fewest neighbouring counts of places that most sheets fill
        const std::vector<int>& f = w.placesFilled.at(intArg());
        // Rounded down, which still works with the strict test below: of 7 sheets more than 3 are
        // needed, of 8 more than 4.
        const int half = (f[0] + f[1] + f[2] + f[3] + f[4]) / 2;
        const char* words[] = {"one", "two", "three", "four", "five"};
        std::string best;
        // Tries single counts first, then neighbouring pairs, triples and so on, and stops at the
        // first run holding more than half. With 10, 20, 60, 150 and 90 sheets half is 165: no
        // single count passes, and of the pairs 60 + 150 = 210 is the first, so the text is "three
        // or four". The later pair 150 + 90 is larger but is not reached.
        for (std::size_t len = 1; len <= 5 && best.empty(); ++len) {
            for (std::size_t a = 0; a + len <= 5 && best.empty(); ++a) {
                int n = 0;
                for (std::size_t k = a; k < a + len; ++k) n += f[k];
                if (n <= half) continue;
                best = words[a];
                // Puts " or " before the last word and commas before the others, as in "three,
                // four or five".
                for (std::size_t k = a + 1; k < a + len; ++k)
                    best += std::string(k + 1 == a + len ? " or " : ", ") + words[k];
            }
        }
        out = Text(best);
    } else {
        return why = "unknown query " + name, false;
    }
    return true;
}

// One row of figures.tsv. The line counts from 1, and quoted is the piece of that line which holds
// the figure. The source is either a query for Lookup() or one of the words "writer" and "rule".
struct Figure {
    int chapter = 0, line = 0;
    std::string quoted, source;
};

std::vector<Figure> ReadFigures() {
    std::vector<Figure> out;
    std::ifstream in(fs::path(VQM_SOURCE_DIR) / "content/data/text/figures.tsv");
    std::string row;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#') continue;
        std::vector<std::string> cols;
        std::stringstream cells(row);
        std::string cell;
        while (std::getline(cells, cell, '\t')) cols.push_back(cell);
        // Reports a malformed row and goes on, so one bad row does not hide the others. The check
        // after it skips the row, because four cells are read below. A row whose last cell is
        // empty also ends up here, since getline gives no cell after the final tab.
        EXPECT_EQ(cols.size(), 4u) << "figures.tsv: " << row;
        if (cols.size() != 4) continue;
        out.push_back({std::stoi(cols[0]), std::stoi(cols[1]), cols[2], cols[3]});
    }
    return out;
}

std::vector<std::string> ProseLines(int chapter) { return ChapterLines(chapter); }

// Chapters 1 to 9 are generated from the dataset; Help and the prose chapters are written by hand.
const int kProseChapters[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
// FiguresIn() treats numerals in this chapter differently because of the key names.
const int kHelp = 10;

TEST(ProseFigures, EveryQuotedFigureMatchesTheData) {
    const World& w = TheWorld();
    int looked = 0;
    for (const Figure& f : ReadFigures()) {
        const std::string where =
            "chapter" + std::to_string(f.chapter) + ":" + std::to_string(f.line) + " \"" + f.quoted + "\"";
        const std::vector<std::string> lines = ProseLines(f.chapter);
        // An ASSERT, since the line is used as an index right after.
        ASSERT_TRUE(f.line >= 1 && f.line <= static_cast<int>(lines.size())) << where << ": no such line";
        EXPECT_NE(lines[static_cast<std::size_t>(f.line - 1)].find(f.quoted), std::string::npos)
            << where << ": not on that line, which reads \"" << lines[static_cast<std::size_t>(f.line - 1)] << "\"";
        // These two sources have no query to run. Rule numbers are checked against the Rules
        // chapter in NoFigureEscapesTheTable.
        if (f.source == "writer" || f.source == "rule") continue;
        Value v;
        std::string why;
        ASSERT_TRUE(Lookup(w, f.source, v, why)) << where << ": " << f.source << ": " << why;
        ++looked;
        long long n = 0;
        if (v.isNumber) {
            // The number is the first word of the quote that reads as one ("691", "five releases").
            std::stringstream words(f.quoted);
            std::string word;
            bool found = false;
            while (words >> word && !found) {
                // Removes punctuation at the end, so "691," reads as 691. The first number
                // decides, so a quote with two figures must have the one that its query returns in
                // front.
                while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.back())) && word.back() != '-')
                    word.pop_back();
                found = ParseNumber(word, n);
            }
            EXPECT_TRUE(found) << where << ": no number in the quote";
            EXPECT_EQ(n, v.number) << where << ": the data says " << v.number << " (" << f.source << ")";
        } else {
            // A name must stand in the quote exactly as the dataset spells it, capitals included.
            EXPECT_NE(f.quoted.find(v.text), std::string::npos)
                << where << ": the data says \"" << v.text << "\" (" << f.source << ")";
        }
    }
    // Without this, a missing or empty table would let the test pass with nothing compared.
    EXPECT_GT(looked, 0) << "figures.tsv holds no figure looked up in the data";
}

// A section number the Rules chapter defines, such as 4.6 or 12.
bool RuleExists(const std::string& number) {
    for (const std::string& l : ProseLines(12)) {
        const std::size_t at = l.find_first_not_of(' ');
        if (at == std::string::npos) continue;
        // The character after the number is compared too, so 1 is not found in "12 ...". Either a
        // space or a dot may follow.
        if (l.compare(at, number.size() + 1, number + " ") == 0 || l.compare(at, number.size() + 1, number + ".") == 0)
            return true;
    }
    return false;
}

// Whether the quote holds the token whole: a numeral not inside a longer number, a word not
// inside a longer word.
bool QuotesWhole(const std::string& quoted, const std::string& token) {
    // The first character settles which kind of neighbour would make the token part of something
    // longer.
    const bool numeral = !token.empty() && std::isdigit(static_cast<unsigned char>(token[0]));
    auto inWord = [numeral](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        // For words a hyphen counts as part of the word, so "four" is not whole in "twenty-four".
        // For numerals only digits count, so the 1 in "F1" is whole.
        return numeral ? std::isdigit(u) != 0 : std::isalpha(u) || c == '-';
    };
    std::string q = quoted, t = token;
    for (char& c : q) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Goes on after a match that fails, since a later one may stand alone: for "7" in "17 and 7"
    // the first is refused and the second accepted.
    for (std::size_t at = q.find(t); at != std::string::npos; at = q.find(t, at + 1)) {
        if ((at == 0 || !inWord(q[at - 1])) && (at + t.size() == q.size() || !inWord(q[at + t.size()]))) return true;
    }
    return false;
}

// The figures of a line that need a row: numerals ("4.6", "12/8", "2010") and number words
// ("eleven", "twenty-four", "third"). "One" and "first" are left out: the prose uses them as
// words far more often than as counts. In Help, a numeral written onto a letter is a key's name
// (F1, F12), not a figure.
std::vector<std::string> FiguresIn(const std::string& l, int chapter) {
    std::vector<std::string> out;
    for (std::size_t k = 0; k < l.size();) {
        const unsigned char c = static_cast<unsigned char>(l[k]);
        if (std::isdigit(c)) {
            std::size_t e = k;
            // A dot, slash or colon belongs to the numeral only when a digit follows, so "4.6" and
            // "12/8" stay in one piece while the full stop after "12." is left out.
            while (e < l.size() && (std::isdigit(static_cast<unsigned char>(l[e])) ||
                                    ((l[e] == '.' || l[e] == '/' || l[e] == ':') && e + 1 < l.size() &&
                                     std::isdigit(static_cast<unsigned char>(l[e + 1])))))
                ++e;
            // In "F12" the letter has already been passed as a word of its own, so the character
            // before the numeral shows that it is a key. Outside Help the same form counts:
            // "Xmas09" gives "09".
            const bool keyName = chapter == kHelp && k > 0 && std::isalpha(static_cast<unsigned char>(l[k - 1]));
            if (!keyName) out.push_back(l.substr(k, e - k));
            k = e;
        } else if (std::isalpha(c)) {
            std::size_t e = k;
            while (e < l.size() && (std::isalpha(static_cast<unsigned char>(l[e])) || l[e] == '-')) ++e;
            std::string word = l.substr(k, e - k);
            while (!word.empty() && word.back() == '-') word.pop_back();
            long long n = 0;
            std::string lower = word;
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // Just the bare words are excepted; "twenty-one" is still a figure. The word is stored
            // as written, which is enough because QuotesWhole() ignores case.
            if (lower != "one" && lower != "first" && ParseNumber(lower, n)) out.push_back(word);
            k = e;
        } else {
            ++k;
        }
    }
    return out;
}

TEST(ProseFigures, FiguresInFindsNumeralsAndNumberWords) {
    const struct {
        const char* line;
        int chapter;
        std::vector<std::string> figures;
    } cases[] = {
        {"set aside eleven more: nine named", 13, {"eleven", "nine"}},
        {"Twenty-four productions, rule 4.6, on 7 April", 11, {"Twenty-four", "4.6", "7"}},
        {"the third counter, one of the first", 13, {"third"}},
        {"F1 ... F12 play tune 1 to 12", kHelp, {"1", "12"}},
        {"Xmas09 in 12/8 time", 15, {"09", "12/8"}},
        {"someone often wrote", 14, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FiguresIn(c.line, c.chapter), c.figures) << c.line;
}

TEST(ProseFigures, NoFigureEscapesTheTable) {
    std::map<std::pair<int, int>, std::vector<Figure>> marked;
    // Several rows may belong to one line, so they are gathered under chapter and line.
    for (const Figure& f : ReadFigures()) marked[{f.chapter, f.line}].push_back(f);
    for (int c : kProseChapters) {
        const std::vector<std::string> lines = ProseLines(c);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int line = static_cast<int>(i + 1);
            for (const std::string& figure : FiguresIn(lines[i], c)) {
                bool covered = false;
                for (const Figure& f : marked[{c, line}]) {
                    const bool whole = QuotesWhole(f.quoted, figure);
                    // The loop does not stop at the first row that covers the figure, so that a
                    // further row with the source "rule" still has its number checked.
                    covered = covered || whole;
                    if (whole && f.source == "rule") {
                        EXPECT_TRUE(RuleExists(figure)) << "chapter" << c << ":" << line << ": no rule " << figure;
                    }
                }
                EXPECT_TRUE(covered) << "chapter" << c << ":" << line << ": \"" << figure
                                     << "\" is in no row of content/data/text/figures.tsv (line: \"" << lines[i]
                                     << "\")";
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The chart generator re-creates the committed chapters and fact sheet.

TEST(ChartGenerator, RecreatesTheCommittedFiles) {
    // Checks for a working Python first, so that a machine without it skips the test instead of
    // failing it.
    if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "chart generator not run: python3 is not installed";
    }
    const fs::path root = VQM_SOURCE_DIR;
    const fs::path out = fs::temp_directory_path() / ("vqm_charts_" + std::to_string(::getpid()));
    // A failed ASSERT below returns before the clean-up at the end, so a folder from an earlier
    // process with the same number may still be there.
    fs::remove_all(out);
    const std::string cmd =
        "python3 '" + (root / "tools/charts/make_charts.py").string() + "' --out '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<std::string> files = {"content/data/charts/WORLD.md"};
    for (int c = 1; c <= 9; ++c) {
        char name[64];
        std::snprintf(name, sizeof name, "content/data/text/chapter%02d.txt", c);
        files.push_back(name);
    }
    for (const std::string& rel : files) {
        SCOPED_TRACE(rel);
        const std::string made = ReadText(out / rel);
        // ReadText() gives an empty string for a file the generator did not write, and this
        // reports that case as such.
        ASSERT_FALSE(made.empty());
        EXPECT_TRUE(made == ReadText(root / rel)) << "the generator's output differs from the committed file";
    }
    fs::remove_all(out);
}

// A dataset that no longer bears a caption out stops the generator, which names the sentence.
TEST(ChartGenerator, StopsOnACaptionTheDataContradicts) {
    if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "chart generator not run: python3 is not installed";
    }
    // Each entry spoils the dataset in one way and names the caption that must then be refused.
    const struct {
        const char* change;  // Python, with the dataset as w
        const char* refusal;
    } plants[] = {
        // One dip in 2009 instead of two: February and March no lower than January.
        {"w['sheets']['28'] = w['sheets']['29'] = 330", "two dips in the year"},
        // July only a little below June.
        {"w['sheets']['33'] = 300", "the summer month fell by a tenth or more"},
        // Thornquill ahead from January on.
        {"[p.update(points=p['points'] + 150) for p in w['productions'] "
         "if p['issue'] == 27 and p['group'] == 'Thornquill']",
         "the runner-up took the lead in the spring"},
        // Nothing below the fifteen rows the Monthly Chart prints but one production.
        {"w['productions'] = [p for p in w['productions'] if not (p['issue'] == 40 and p['points'] < 134)]",
         "more were charted than the table prints"},
        // The group of the month's quote says none of their releases went to a party.
        {"prod('Pantry Raid')['party'] = 'Vintermo Cabin Party 2010'", "none of the three was shown at a party"},
        // Two gatherings level on releases: no Party Of The Month with "the most releases".
        {"prod('Hagel')['party'] = 'Lumsk Basement Session 20'", "one gathering had the most releases"},
    };
    const fs::path root = VQM_SOURCE_DIR;
    const fs::path dir = fs::temp_directory_path() / ("vqm_plants_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& plant : plants) {
        SCOPED_TRACE(plant.change);
        const fs::path world = dir / "world.json", said = dir / "said.txt";
        // The change goes to the shell inside double quotes, so its Python strings are written
        // with single quotes. A double quote, a dollar sign or a backquote in a change would be
        // taken by the shell.
        const std::string plantCmd = "python3 '" + (root / "tests/content/plant_world.py").string() + "' '" +
                                     (root / "content/data/charts/world.json").string() + "' '" + world.string() +
                                     "' \"" + plant.change + "\"";
        // The planted dataset must really be written; otherwise the generator would stop over a
        // missing file, or read the one left by the entry before.
        ASSERT_EQ(std::system(plantCmd.c_str()), 0) << plantCmd;
        const std::string cmd = "python3 '" + (root / "tools/charts/make_charts.py").string() + "' --world '" +
                                world.string() + "' --out '" + (dir / "out").string() + "' >'" + said.string() +
                                "' 2>&1";
        EXPECT_NE(std::system(cmd.c_str()), 0) << "the generator printed a caption the data contradicts";
        const std::string text = ReadText(said);
        // A non-zero exit alone could have some other cause. Looking for the caption's own wording
        // in the output shows that the generator stopped for the planted reason.
        EXPECT_NE(text.find(std::string("caption no longer true: ") + plant.refusal), std::string::npos) << text;
    }
    fs::remove_all(dir);
}

}  // namespace
