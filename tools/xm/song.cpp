// xmsong: builds an XM module from a song source file (see README.md for the format).
//   xmsong SONG.song OUT.xm
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "synth.h"
#include "xm_writer.h"

namespace {
[[noreturn]] void Fail(int line, const std::string& why) {
    std::fprintf(stderr, "line %d: %s\n", line, why.c_str());
    std::exit(1);
}

// "C-4", "C#4", "Db4", "C4" -> 1..96 (49 = C-4); 0 when not a note.
int ParseNote(const std::string& s) {
    if (s.size() < 2) return 0;
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    const char c = s[0];
    if (c < 'A' || c > 'G') return 0;
    int pc = base[c - 'A'];
    std::size_t i = 1;
    if (s[i] == '#') pc += 1, ++i;
    else if (s[i] == 'b') pc -= 1, ++i;
    else if (s[i] == '-') ++i;
    // The digit must be the last character, so trailing text makes the whole string invalid rather
    // than being ignored.
    if (i >= s.size() || s[i] < '0' || s[i] > '7' || i + 1 != s.size()) return 0;
    const int n = (s[i] - '0') * 12 + pc + 1;
    // An accidental can push an edge note out of range: B7 is 96 and passes, B#7 would be 97,
    // which the patterns use as key-off, and gives 0.
    return (n >= 1 && n <= 96) ? n : 0;
}

// Root and quality of a chord. When majorSeventh is set, seventh is set too, so code that tells
// the two apart has to test majorSeventh first.
struct Chord {
    int pitchClass = 0;  // 0 = C
    bool minor = false;
    bool seventh = false;
    bool majorSeventh = false;
};

// Reads a letter, an optional # or b, then either maj7 or an optional m followed by an optional 7.
// On false, *c may already be partly filled in.
bool ParseChord(const std::string& s, Chord* c) {
    if (s.empty() || s[0] < 'A' || s[0] > 'G') return false;
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};
    c->pitchClass = base[s[0] - 'A'];
    std::size_t i = 1;
    if (i < s.size() && s[i] == '#') c->pitchClass += 1, ++i;
    else if (i < s.size() && s[i] == 'b') c->pitchClass += 11, ++i;
    // A flat adds 11 instead of taking 1 away, so the value stays positive for the modulo: Bb is
    // 11 + 11 = 22, which gives 10.
    c->pitchClass %= 12;
    // Tested before the minor sign, since the m of maj7 would otherwise be taken for minor.
    if (s.compare(i, 4, "maj7") == 0) {
        c->seventh = c->majorSeventh = true;
        return i + 4 == s.size();
    }
    c->minor = i < s.size() && s[i] == 'm';
    if (c->minor) ++i;
    c->seventh = i < s.size() && s[i] == '7';
    if (c->seventh) ++i;
    return i == s.size();
}

// The note of pitch class pc at or above `low`.
int PlaceAbove(int pc, int low) {
    int n = low;
    while ((n - 1) % 12 != pc) ++n;
    return n;
}

// What a drum letter stands for; the instrument, note and volume go into the cell together, so a
// bar needs one character per hit.
struct Drum {
    int instrument, note, volume;
};

// One section as written in the source, with names still unresolved. PatternBuilder looks up bars,
// phrases and voices later, so they may be defined after the section that uses them; `line` lets
// those late errors point back here.
struct Section {
    int line = 0;
    int rows = 64;
    std::vector<Chord> chords;
    std::vector<std::string> drums, bass, harm, lead;
    std::map<std::string, int> voices;  // overrides of the song's voice instruments
    int echoDelay = 0, echoVolume = 0, echoPan = -1;
    int speed = 0, bpm = 0;                          // set at the first row when non-zero
    int gain = -1;                                   // global volume 0..64 from the first row, -1: goes on
    int transpose = 0;                               // semitones on the lead and its echo
    int swingLong = 0, swingShort = 0;               // alternate row speeds (long, short) for a shuffle
    std::vector<std::pair<int, std::string>> extra;  // "row ch effect param" lines
};

// The whole source file in memory. ReadSong fills it, and main treats it as read-only while it
// builds patterns.
struct Song {
    std::string title, composer;
    std::map<int, XmInstrument> instruments;
    std::map<char, Drum> drums;
    std::map<std::string, std::vector<std::string>> bars, phrases;
    std::map<std::string, int> voices;  // bass, major, minor, arp, lead
    // The defaults also guarantee that the keys Setting asks for exist. basslow and harmlow are
    // note numbers (46 is A-3, 53 is E-4), the three volumes are on the 0..64 scale, and bar is in
    // rows.
    std::map<std::string, int> settings{{"basslow", 46}, {"harmlow", 53}, {"arpvol", 40},
                                        {"padvol", 48},  {"softvol", 30}, {"bar", 16}};
    std::map<std::string, Section> sections;
    std::vector<std::string> order;
};

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> t;
    std::istringstream in(line);
    // Only a # at the start of a word ends the line, so notes and chords such as C#4 or F#m7 come
    // through whole.
    for (std::string w; in >> w && w[0] != '#';) t.push_back(w);  // a word starting with # begins a comment
    return t;
}

// Takes the text from the raw line rather than from Tokens, so the spacing inside a title
// survives, and so does a word that begins with #. The '\r' trimmed at the end comes from files
// with Windows line ends.
std::string Rest(const std::string& line, const std::string& keyword) {
    std::string r = line.substr(line.find(keyword) + keyword.size());
    r = r.substr(r.find_first_not_of(" \t"));
    while (!r.empty() && (r.back() == ' ' || r.back() == '\r')) r.pop_back();
    return r;
}

// Reads line by line with one piece of state, the open section: until its `end`, lines go to that
// section and the song-level keywords are not recognised.
Song ReadSong(const std::string& path) {
    std::ifstream in(path);
    if (!in) Fail(0, "cannot read " + path);
    Song song;
    // Points into song.sections. Map entries do not move when others are added, so the pointer
    // stays good while the section is being filled.
    Section* open = nullptr;
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        const std::vector<std::string> t = Tokens(text);
        if (t.empty()) continue;
        const std::string& k = t[0];
        if (open) {
            Section& s = *open;
            if (k == "end") open = nullptr;
            else if (k == "rows") s.rows = std::atoi(t.at(1).c_str());
            else if (k == "chords") {
                for (std::size_t i = 1; i < t.size(); ++i) {
                    Chord c;
                    if (!ParseChord(t[i], &c)) Fail(n, "bad chord " + t[i]);
                    // Chords add up over several lines, whereas a second drums, bass, harm or lead
                    // line replaces the first.
                    s.chords.push_back(c);
                }
            } else if (k == "drums") s.drums.assign(t.begin() + 1, t.end());
            else if (k == "bass") s.bass.assign(t.begin() + 1, t.end());
            else if (k == "harm") s.harm.assign(t.begin() + 1, t.end());
            else if (k == "lead") s.lead.assign(t.begin() + 1, t.end());
            else if (k == "echo") {
                s.echoDelay = std::atoi(t.at(1).c_str()), s.echoVolume = std::atoi(t.at(2).c_str());
                if (t.size() > 3) s.echoPan = std::atoi(t[3].c_str());
            } else if (k == "tempo") {
                s.speed = std::atoi(t.at(1).c_str()), s.bpm = std::atoi(t.at(2).c_str());
                // F below 32 sets the speed, from 32 on the BPM.
                if (s.speed < 1 || s.speed > 31 || s.bpm < 32 || s.bpm > 255)
                    Fail(n, "tempo SPEED(1..31) BPM(32..255)");
            } else if (k == "gain") {
                s.gain = std::atoi(t.at(1).c_str());
                if (s.gain < 0 || s.gain > 64) Fail(n, "gain 0..64");
            } else if (k == "transpose") s.transpose = std::atoi(t.at(1).c_str());
            else if (k == "voice") s.voices[t.at(1)] = std::atoi(t.at(2).c_str());
            else if (k == "fx") s.extra.emplace_back(n, Rest(text, "fx"));
            else if (k == "swing") s.swingLong = std::atoi(t.at(1).c_str()), s.swingShort = std::atoi(t.at(2).c_str());
            else Fail(n, "unknown section line " + k);
            continue;
        }
        if (k == "title") song.title = Rest(text, "title");
        else if (k == "composer") song.composer = Rest(text, "composer");
        else if (k == "instrument") {
            const int number = std::atoi(t.at(1).c_str());
            if (number < 1 || number > 31) Fail(n, "instrument number 1..31");
            // Values for options left out: root 49 is C-4, and a fadeout of -1 keeps the one the
            // preset sets.
            int root = 49, octaves = 0, top = 83, volume = 64, pan = 128, fadeout = -1;
            Voicing voicing;
            // Options are KEY=VALUE words after the number and the preset name, in any order; a
            // repeated key takes its last value.
            for (std::size_t i = 3; i < t.size(); ++i) {
                const std::string key = t[i].substr(0, t[i].find('=')), value = t[i].substr(t[i].find('=') + 1);
                if (key == "root") root = ParseNote(value);
                else if (key == "oct") octaves = std::atoi(value.c_str());
                else if (key == "top") top = ParseNote(value);
                else if (key == "vol") volume = std::atoi(value.c_str());
                else if (key == "pan") pan = std::atoi(value.c_str());
                else if (key == "fade") fadeout = std::atoi(value.c_str());
                else if (key == "pitch") voicing.pitch = std::atof(value.c_str());
                else if (key == "decay") voicing.decay = std::atof(value.c_str());
                else if (key == "tone") voicing.tone = std::atof(value.c_str());
                else if (key == "drive") voicing.drive = std::atof(value.c_str());
                else if (key == "width") voicing.width = std::atof(value.c_str());
                else if (key == "detune") voicing.detune = std::atof(value.c_str());
                else if (key == "seed") voicing.seed = static_cast<unsigned>(std::atoi(value.c_str()));
                else Fail(n, "unknown option " + key);
            }
            XmInstrument ins;
            if (!SynthesiseInstrument(t.at(2), root, octaves, top, voicing, &ins)) Fail(n, "unknown preset " + t[2]);
            // A preset may come as two samples, one per key zone, so volume and panning go to all
            // of them and the zones stay matched.
            for (XmSample& sm : ins.samples) sm.volume = volume, sm.panning = pan;
            if (fadeout >= 0) ins.fadeout = fadeout;
            song.instruments[number] = ins;
        } else if (k == "drum") {
            if (t.size() != 5 || t[1].size() != 1) Fail(n, "drum LETTER INSTRUMENT NOTE VOLUME");
            song.drums[t[1][0]] = Drum{std::atoi(t[2].c_str()), ParseNote(t[3]), std::atoi(t[4].c_str())};
        } else if (k == "bar") {
            song.bars[t.at(1)].assign(t.begin() + 2, t.end());
        } else if (k == "phrase") {
            auto& p = song.phrases[t.at(1)];
            // A phrase may be spread over several lines of the same name, each adding its notes; a
            // bar line instead replaces an earlier bar of that name.
            p.insert(p.end(), t.begin() + 2, t.end());
        } else if (k == "voice") {
            song.voices[t.at(1)] = std::atoi(t.at(2).c_str());
        } else if (k == "set") {
            song.settings[t.at(1)] = std::atoi(t.at(2).c_str());
            // RowTokens divides by this value, so zero has to be stopped here.
            if (t[1] == "bar" && song.settings["bar"] < 1) Fail(n, "a bar has at least one row");
        } else if (k == "section") {
            // Using a name again reopens the same section and changes it rather than starting a
            // fresh one.
            open = &song.sections[t.at(1)];
            open->line = n;
        } else if (k == "order") {
            song.order.insert(song.order.end(), t.begin() + 1, t.end());
        } else {
            Fail(n, "unknown line " + k);
        }
    }
    return song;
}

// In the XM volume column, 0x10..0x50 sets volume 0..64, so 40 becomes 0x38. The offset keeps a
// set volume of 0 apart from an empty column, and values out of range are clamped.
std::uint8_t Volume(int v) { return static_cast<std::uint8_t>(0x10 + std::max(0, std::min(64, v))); }

// Turns one section into a four-channel pattern: drums on channel 0, bass on 1, harmony or echo on
// 2, lead on 3. Song and section are held by reference and must outlive the builder. Build is
// meant to run once per object, as it writes over the cells it returns.
class PatternBuilder {
public:
    PatternBuilder(const Song& song, const Section& s, const std::string& name) : song_(song), s_(s), name_(name) {
        pattern_.rows = s.rows;
        pattern_.cells.assign(static_cast<std::size_t>(s.rows) * 4, XmCell{});
    }

    // The order matters. Drums replaces whole cells, so Swing has to come after it; Tempo looks
    // for columns the earlier steps left free; Extra comes last so that a hand-written effect
    // wins.
    XmPattern Build() {
        Drums();
        Bass();
        Harmony();
        Lead();
        // A voice this section leaves out stops: nothing rings on from the section before
        // (or, at the loop, from the song's end).
        if (s_.bass.empty()) At(0, 1).note = 97;
        // 97 is the XM key-off note. Without a harmony part channel 2 may hold the echo, but that
        // starts at row echoDelay, which is at least 1, so row 0 is free for the cut.
        if (s_.harm.empty()) At(0, 2).note = 97;
        if (s_.lead.empty()) At(0, 3).note = 97;
        Swing();
        Tempo();
        Extra();
        return pattern_;
    }

private:
    // Cells are stored row by row, four to a row: row 2, channel 3 is cell 11. Neither index is
    // checked.
    XmCell& At(int row, int ch) { return pattern_.cells[static_cast<std::size_t>(row) * 4 + ch]; }
    // The section's own voice wins over the song's. Looked up when a note needs it, so a song need
    // not define voices it does not use.
    int Voice(const std::string& v) const {
        auto i = s_.voices.find(v);
        if (i != s_.voices.end()) return i->second;
        auto j = song_.voices.find(v);
        if (j == song_.voices.end()) Fail(s_.line, "section " + name_ + " needs voice " + v);
        return j->second;
    }
    int Setting(const std::string& k) const { return song_.settings.at(k); }
    const Chord& ChordAt(int row) const {
        if (s_.chords.empty()) Fail(s_.line, "section " + name_ + " has no chords");
        // Chords share the rows evenly: 4 chords in 64 rows last 16 each, so row 40 has the third.
        // With 3 chords each lasts 21 rows and row 63 would ask for a fourth, hence the clamp to
        // the last. The minimum of 1 avoids dividing by zero when there are more chords than rows.
        const int per = std::max(1, s_.rows / static_cast<int>(s_.chords.size()));
        return s_.chords[std::min<std::size_t>(row / per, s_.chords.size() - 1)];
    }
    // The bar pattern for each bar: one name for all bars or one per bar; "-" is an empty bar.
    std::vector<std::string> RowTokens(const std::vector<std::string>& names) const {
        std::vector<std::string> rows;
        const int barRows = Setting("bar");
        const int bars = s_.rows / barRows;
        for (int b = 0; b < bars && !names.empty(); ++b) {
            // When there are fewer names than bars, the last one repeats: two names over four bars
            // play as first, second, second, second.
            const std::string& name = names.size() == 1 ? names[0] : names[std::min<std::size_t>(b, names.size() - 1)];
            if (name == "-") {
                rows.insert(rows.end(), barRows, ".");
                continue;
            }
            auto i = song_.bars.find(name);
            if (i == song_.bars.end()) Fail(s_.line, "no bar " + name);
            if (static_cast<int>(i->second.size()) != barRows)
                Fail(s_.line, "bar " + name + " is not " + std::to_string(barRows) + " rows");
            rows.insert(rows.end(), i->second.begin(), i->second.end());
        }
        // Rows left after the last whole bar stay empty: 70 rows with bars of 16 make 4 bars and 6
        // silent rows. This also fills the pattern when no names are given.
        rows.resize(s_.rows, ".");
        return rows;
    }

    void Drums() {
        const auto rows = RowTokens(s_.drums);
        for (int r = 0; r < s_.rows; ++r) {
            if (rows[r] == ".") continue;
            auto d = song_.drums.find(rows[r][0]);
            if (d == song_.drums.end() || rows[r].size() != 1) Fail(s_.line, "unknown drum " + rows[r]);
            At(r, 0) = XmCell{static_cast<std::uint8_t>(d->second.note),
                              static_cast<std::uint8_t>(d->second.instrument), Volume(d->second.volume), 0, 0};
        }
    }

    // A token is any number of prefixes, a chord degree, then an optional ghost mark. Over Am with
    // basslow 46, ~^3 takes root 46, adds 3 for the minor third and 12 for the octave, and slides
    // to 61.
    void Bass() {
        const auto rows = RowTokens(s_.bass);
        for (int r = 0; r < s_.rows; ++r) {
            std::string t = rows[r];
            if (t == ".") continue;
            if (t == "=") {
                At(r, 1).note = 97;
                continue;
            }
            int shift = 0, volume = -1;
            bool slide = false;
            while (!t.empty() && (t[0] == '^' || t[0] == '_' || t[0] == '~')) {
                if (t[0] == '^') shift += 12;
                if (t[0] == '_') shift -= 12;
                if (t[0] == '~') slide = true;
                t.erase(0, 1);
            }
            if (!t.empty() && t.back() == '\'') volume = 40, t.pop_back();  // a ghost note
            const Chord& c = ChordAt(r);
            // The -1 for the third is a marker, not an interval: it is replaced below by 3 or 4
            // semitones depending on the chord. The plain 7 is minor unless the chord is a maj7;
            // M7 is major over any chord.
            static const std::map<std::string, int> degrees{{"R", 0}, {"2", 2},  {"3", -1},  {"4", 5}, {"5", 7},
                                                            {"6", 9}, {"7", 10}, {"M7", 11}, {"8", 12}};
            auto d = degrees.find(t);
            if (d == degrees.end()) Fail(s_.line, "unknown bass degree " + rows[r]);
            int interval = d->second < 0 ? (c.minor ? 3 : 4) : d->second;
            if (t == "7" && c.majorSeventh) interval = 11;
            const int note = PlaceAbove(c.pitchClass, Setting("basslow")) + interval + shift;
            XmCell& cell = At(r, 1);
            cell.note = static_cast<std::uint8_t>(note);
            cell.instrument = static_cast<std::uint8_t>(Voice("bass"));
            if (volume >= 0) cell.volume = Volume(volume);
            // Effect 3 is tone portamento: the sounding note glides to this one instead of being
            // struck again.
            if (slide) cell.effect = 3, cell.param = 0x30;
        }
    }

    void Harmony() {
        // Leaves channel 2 untouched, because Lead places the echo there when the section has no
        // harmony.
        if (s_.harm.empty()) return;
        const auto rows = RowTokens(s_.harm);
        int arpParam = -1;  // the arpeggio of the chord last struck, while it sounds
        for (int r = 0; r < s_.rows; ++r) {
            const std::string& t = rows[r];
            XmCell& cell = At(r, 2);
            if (t == "=") {
                cell.note = 97;
                arpParam = -1;
                continue;
            }
            if (t == ".") {
                // An arpeggio acts only on rows that carry it, so held rows repeat it. After a pad
                // or a key-off arpParam is -1 and the row stays empty.
                if (arpParam >= 0) cell.effect = 0, cell.param = static_cast<std::uint8_t>(arpParam);
                continue;
            }
            const Chord& c = ChordAt(r);
            const int root = PlaceAbove(c.pitchClass, Setting("harmlow"));
            // Just the root is written. The other chord tones come from the pad instrument's
            // sample or from the arpeggio.
            cell.note = static_cast<std::uint8_t>(root);
            if (t == "P" || t == "p") {
                cell.instrument = static_cast<std::uint8_t>(Voice(PadRole(c)));
                cell.volume = Volume(t == "P" ? Setting("padvol") : Setting("softvol"));
                arpParam = -1;
            } else if (t == "A" || t == "a" || t == "B") {
                // B: the arpeggio with the seventh (or octave) on top instead of the fifth.
                cell.instrument = static_cast<std::uint8_t>(Voice("arp"));
                cell.volume = Volume(t == "a" ? Setting("softvol") : Setting("arpvol"));
                const int third = c.minor ? 3 : 4;
                const int top = t == "B" ? (c.majorSeventh ? 11 : c.seventh ? 10 : 12) : 7;
                // The two nibbles are semitones above the root: over Am7, A gives 0x37 and B gives
                // 0x3A; over plain C, B gives 0x4C with the octave on top.
                arpParam = third << 4 | top;
                cell.effect = 0;
                cell.param = static_cast<std::uint8_t>(arpParam);
            } else {
                Fail(s_.line, "unknown harmony token " + t);
            }
        }
    }

    // Joins the phrases into one run of notes and lays them out by their lengths, without regard
    // to bars. Rows after the last note stay empty, so that note rings on.
    void Lead() {
        std::vector<std::string> notes;
        for (const std::string& p : s_.lead) {
            auto i = song_.phrases.find(p);
            if (i == song_.phrases.end()) Fail(s_.line, "no phrase " + p);
            notes.insert(notes.end(), i->second.begin(), i->second.end());
        }
        int row = 0;
        // Built apart from the pattern so the echo can read the finished lead after it has been
        // copied to channel 3.
        std::vector<XmCell> lead(static_cast<std::size_t>(s_.rows));
        for (const std::string& token : notes) {
            std::string t = token;
            bool slide = t[0] == '~';
            if (slide) t.erase(0, 1);
            std::string mods;
            // A note without a length takes 2 rows. In C-5/6v the digits after the slash give 6
            // rows and what follows them, v, is the modifiers.
            int length = 2;
            const std::size_t slash = t.find('/');
            if (slash != std::string::npos) {
                std::size_t end = slash + 1;
                while (end < t.size() && std::isdigit(static_cast<unsigned char>(t[end]))) ++end;
                length = std::atoi(t.substr(slash + 1, end - slash - 1).c_str());
                mods = t.substr(end);
                t = t.substr(0, slash);
            }
            // Checked before anything is written, as the effect loops below reach up to row +
            // length - 1.
            if (row + length > s_.rows) Fail(s_.line, "lead of " + name_ + " runs past the pattern at " + token);
            XmCell& cell = lead[row];
            if (t == "r") {
                cell.note = 97;
            } else if (t == "-") {
                // tie: the note before goes on
            } else {
                const int written = ParseNote(t);
                if (!written) Fail(s_.line, "bad note " + token);
                const int n = written + s_.transpose;
                if (n < 1 || n > 96) Fail(s_.line, "note " + token + " transposed out of range");
                cell.note = static_cast<std::uint8_t>(n);
                // A slid note has no instrument number, so the glide does not restart the volume
                // and envelope of the sounding note.
                if (!slide) cell.instrument = static_cast<std::uint8_t>(Voice("lead"));
                if (slide) cell.effect = 3, cell.param = 0x04;  // about one row from note to note
                // Modifiers apply in the order written, and v and d share the effect column: vd
                // leaves the fade on all rows after the first, dv fades on the second row and has
                // vibrato from the third.
                for (std::size_t m = 0; m < mods.size(); ++m) {
                    if (mods[m] == 'v') {  // vibrato from the note's third row on
                        // Depth is in Amiga periods, so high notes swing wider: halve it up there.
                        const std::uint8_t param = n <= 64 ? 0x52 : 0x51;
                        for (int k = 2; k < length; ++k) lead[row + k].effect = 4, lead[row + k].param = param;
                    }
                    if (mods[m] == 'd')  // fade over the note
                        for (int k = 1; k < length; ++k) lead[row + k].effect = 0xA, lead[row + k].param = 0x02;
                    if (mods[m] == 'q') cell.volume = Volume(40);
                    if (mods[m] == 'x') cell.volume = Volume(64);
                }
            }
            row += length;
        }
        for (int r = 0; r < s_.rows; ++r) {
            XmCell& cell = At(r, 3);
            if (lead[r].note || lead[r].effect) cell = lead[r];
        }
        // Echo: the lead again, later and quieter, on the harmony channel when that is free.
        if (s_.echoDelay > 0 && s_.harm.empty()) {
            // Echoes that would fall past the end are dropped, not carried into the next pattern:
            // with a delay of 3 in 64 rows, row 60 is the last to be echoed.
            for (int r = 0; r + s_.echoDelay < s_.rows; ++r) {
                XmCell e = lead[r];
                // Rows with an effect but no note are skipped, so the lead's vibrato and fades are
                // not echoed. Key-offs are copied as they are, to end the echo too.
                if (!e.note) continue;
                if (e.note != 97) {
                    // Set again because slid notes carry none; with their slide cleared below,
                    // they are struck afresh in the echo.
                    e.instrument = static_cast<std::uint8_t>(Voice("lead"));
                    e.volume = Volume(s_.echoVolume);
                    e.effect = e.param = 0;
                    // Panned apart from the lead, the echo widens the mix.
                    if (s_.echoPan >= 0) e.effect = 8, e.param = static_cast<std::uint8_t>(s_.echoPan);
                }
                At(r + s_.echoDelay, 2) = e;
            }
        }
    }

    // Shuffle by speed: long rows on the beat, short ones after, the same time per pair.
    void Swing() {
        // With swing on, the drum channel's effect column is taken on all rows, and Tempo leaves
        // its own speed out. Swing 8 4 gives 12 ticks a pair, as long as an even speed of 6.
        if (s_.swingLong <= 0) return;
        for (int r = 0; r < s_.rows; ++r) {
            XmCell& c = At(r, 0);
            c.effect = 0xF;
            c.param = static_cast<std::uint8_t>(r % 2 == 0 ? s_.swingLong : s_.swingShort);
        }
    }

    // Minor-seventh chords get a pad of four notes when the song has one.
    std::string PadRole(const Chord& c) const {
        if (c.minor && c.seventh && (s_.voices.count("m7") || song_.voices.count("m7"))) return "m7";
        return c.minor ? "minor" : "major";
    }

    // Speed, BPM and global volume at the first row, each in the first free effect column.
    void Tempo() {
        auto put = [this](std::uint8_t effect, int param) {
            for (int ch = 0; ch < 4; ++ch) {
                XmCell& c = At(0, ch);
                // Effect 0 with a parameter is an arpeggio, so both must be zero for the column to
                // be free. With swing, an arpeggio and no bass slide, BPM goes to channel 1 and
                // gain to channel 3.
                if (c.effect == 0 && c.param == 0) {
                    c.effect = effect;
                    c.param = static_cast<std::uint8_t>(param);
                    return;
                }
            }
            Fail(s_.line, "section " + name_ + " has no free effect column at its first row");
        };
        if (s_.speed > 0 && s_.swingLong <= 0) put(0xF, s_.speed);
        if (s_.bpm > 0) put(0xF, s_.bpm);
        if (s_.gain >= 0) put(0x10, s_.gain);  // G: global volume
    }

    void Extra() {
        for (const auto& [line, text] : s_.extra) {
            int row, ch;
            unsigned effect, param;
            // Row and channel are decimal and count from 0, effect and parameter are hex: 16 3 4
            // 52 puts effect 4 with 0x52 on the lead at row 16. The cell's note, instrument and
            // volume stay, while any effect there is replaced, even one set by Tempo.
            if (std::sscanf(text.c_str(), "%d %d %x %x", &row, &ch, &effect, &param) != 4 || row < 0 ||
                row >= s_.rows || ch < 0 || ch > 3)
                Fail(line, "fx ROW CHANNEL EFFECT PARAM (hex)");
            At(row, ch).effect = static_cast<std::uint8_t>(effect);
            At(row, ch).param = static_cast<std::uint8_t>(param);
        }
    }

    const Song& song_;
    const Section& s_;
    std::string name_;
    XmPattern pattern_;
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xmsong SONG.song OUT.xm\n");
        return 2;
    }
    const Song song = ReadSong(argv[1]);
    XmModule m;
    m.name = song.title;
    // Keyed by the whole order entry, so repeats of NAME share one pattern while NAME and NAME@40
    // get one each.
    std::map<std::string, int> patternOf;
    // NAME@G plays section NAME at global volume G: the same music louder or softer later on.
    for (const std::string& entry : song.order) {
        const std::string name = entry.substr(0, entry.find('@'));
        auto s = song.sections.find(name);
        if (s == song.sections.end()) Fail(0, "order names no section " + name);
        if (!patternOf.count(entry)) {
            // A copy, so the gain of this entry does not leak into other uses of the section.
            Section section = s->second;
            if (entry != name) {
                section.gain = std::atoi(entry.substr(name.size() + 1).c_str());
                if (section.gain < 0 || section.gain > 64) Fail(section.line, "gain 0..64 in " + entry);
            }
            patternOf[entry] = static_cast<int>(m.patterns.size());
            m.patterns.push_back(PatternBuilder(song, section, entry).Build());
        }
        m.orders.push_back(static_cast<std::uint8_t>(patternOf[entry]));
    }
    // 31 instrument slots; the empty ones carry the credit, as trackers show instrument names.
    const std::vector<std::string> credit = {song.title, "composed by",       song.composer,
                                             "for the",  "VARNHOLTQUILLMERE", "issue 40"};
    int creditLine = 0;
    // Every slot is written, empty or not, because cells refer to instruments by position; leaving
    // one out would shift those after it.
    for (int i = 1; i <= 31; ++i) {
        auto it = song.instruments.find(i);
        if (it != song.instruments.end()) {
            m.instruments.push_back(it->second);
            std::size_t bytes = 0;
            for (const XmSample& sm : it->second.samples) bytes += sm.data.size() * (sm.sixteenBit ? 2 : 1);
            std::printf("  %2d %-10s %zu sample bytes\n", i, it->second.name.c_str(), bytes);
        } else {
            XmInstrument empty;
            // Credit lines go into free slots from 25 on. There are 7 such slots for 6 lines, so
            // if instruments take two or more of them the last lines are left out.
            if (creditLine < static_cast<int>(credit.size()) && i > 24) empty.name = credit[creditLine++];
            m.instruments.push_back(empty);
        }
    }
    const std::vector<std::uint8_t> bytes = WriteXm(m);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu bytes, %zu orders, %zu patterns\n", argv[2], bytes.size(), m.orders.size(), m.patterns.size());
    return 0;
}
