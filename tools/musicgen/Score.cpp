/*
 * Reads the text of a score and turns a named sound into a timed list of notes and a chart of lane
 * marks. Parsing goes line by line: each directive fills maps of voices, progressions, parts and
 * sections, while current_ and openPart_ remember what the following lines belong to. Flattening
 * then looks those names up, places each part's tokens on the time line, sorts the events, cuts
 * them at the end, shapes their strengths and collects the chart. Names of sections, parts and
 * progressions are resolved only at that point, so mistakes in them surface when a sound is
 * flattened, not when it is read.
 */
#include "Score.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace musicgen {

namespace {

std::vector<std::string> split(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Accepts a plain number or a fraction, so a step can be written as 1/4 for 0.25. Failures become
// a ParseError that names the place.
double parseNumber(const std::string& s, const std::string& where) {
    try {
        auto slash = s.find('/');
        if (slash != std::string::npos) {
            double a = std::stod(s.substr(0, slash));
            double b = std::stod(s.substr(slash + 1));
            if (b == 0) throw ParseError(where + ": division by zero in '" + s + "'");
            return a / b;
        }
        size_t used = 0;
        double v = std::stod(s, &used);
        // stod stops quietly at the first character it cannot use, so "12x" would otherwise pass
        // as 12.
        if (used != s.size()) throw std::invalid_argument(s);
        return v;
    } catch (const ParseError&) {
        // Passed on as it is, so that the division message is not replaced by the general one
        // below.
        throw;
    } catch (const std::exception&) {
        throw ParseError(where + ": not a number: '" + s + "'");
    }
}

Model parseModel(const std::string& s, const std::string& where) {
    if (s == "acoustic") return Model::Acoustic;
    if (s == "electric") return Model::Electric;
    if (s == "bass") return Model::Bass;
    if (s == "epiano") return Model::EPiano;
    if (s == "kit") return Model::Kit;
    if (s == "tambourine") return Model::Tambourine;
    throw ParseError(where + ": unknown instrument model '" + s + "'");
}

bool isDrumModel(Model m) { return m == Model::Kit || m == Model::Tambourine; }

// Players lean on the bar's downbeats and play what falls between lighter.
double metricWeight(double beat) {
    // Bars are taken to be four beats long: beat 6 is position 2 and weighs 0.95, beat 4.5 weighs
    // 0.85 and beat 4.25 weighs 0.8.
    double inBar = std::fmod(beat, 4.0);
    auto near = [](double x) { return std::fabs(x - std::round(x)) < 1e-6; };
    // The remainder also catches a position just under 4, which rounds to 4 and is really the next
    // downbeat.
    if (near(inBar) && std::lround(inBar) % 4 == 0) return 1.0;
    if (near(inBar) && std::lround(inBar) == 2) return 0.95;
    if (near(inBar)) return 0.91;
    if (near(inBar * 2)) return 0.85;
    return 0.8;
}

// A small hash generator (splitmix64) for the players' deterministic unevenness.
double unitNoise(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The top 53 bits fill a double exactly; dividing by 2^53 gives 0 up to 1, which is then
    // stretched to -1 up to, but not including, 1.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0) * 2 - 1;
}

// Only these letters are accepted in drum tokens; placePart rejects any other.
const std::string KIT_LETTERS = "kshocrtmfpgb";
const std::string TAMBOURINE_LETTERS = "xsj";

int pitchClass(char letter) {
    switch (letter) {
        case 'C': return 0;
        case 'D': return 2;
        case 'E': return 4;
        case 'F': return 5;
        case 'G': return 7;
        case 'A': return 9;
        case 'B': return 11;
        default: return -1;
    }
}

// Semitones of a chord degree above the root, for the chord's quality.
int degreeInterval(const Chord& chord, int degree) {
    auto has = [&](int semis) { return std::find(chord.intervals.begin(), chord.intervals.end(), semis) != chord.intervals.end(); };
    int base = 0;
    int d = degree;
    // Degrees above 7 are folded down an octave at a time: 9 becomes 2 with a base of 12, so 14
    // semitones.
    while (d > 7) {
        d -= 7;
        base += 12;
    }
    switch (d) {
        case 1: return base;
        case 2: return base + 2;
        // A suspended chord has no third, so its fourth or second takes that place; a chord with
        // none of these gets a major third.
        case 3: return base + (has(3) ? 3 : has(4) ? 4 : has(5) ? 5 : has(2) ? 2 : 4);
        case 4: return base + 5;
        case 5: return base + (has(6) ? 6 : has(8) ? 8 : 7);
        case 6: return base + 9;
        // Major seventh if the chord has one, the sixth if it has that but no minor seventh,
        // otherwise the minor seventh.
        case 7: return base + (has(11) ? 11 : has(9) && !has(10) ? 9 : 10);
        default: return base;
    }
}

}  // namespace

// Reads a letter, an optional # or b, an optional minus and one octave digit. C4 is (4 + 1) * 12 =
// 60, F#4 is 66 and Bb3 is 58. A result of -1 means "not a pitch", which placePart takes as a cue
// to try the chord-relative forms.
int parsePitch(const std::string& text) {
    if (text.size() < 2) return -1;
    int pc = pitchClass(text[0]);
    if (pc < 0) return -1;
    size_t i = 1;
    if (text[i] == '#') {
        pc += 1;
        ++i;
    } else if (text[i] == 'b') {
        pc -= 1;
        ++i;
    }
    // Guards the reads below when the text ends after the accidental, as in "C#".
    if (i >= text.size()) return -1;
    bool neg = false;
    if (text[i] == '-') {
        neg = true;
        ++i;
    }
    if (i + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    int octave = text[i] - '0';
    if (neg) octave = -octave;
    return (octave + 1) * 12 + pc;
}

// "F#m7:2" gives 2 beats, root 6 and intervals 0, 3, 7, 10. Without a colon the chord keeps its
// default length.
Chord parseChord(const std::string& text) {
    Chord c;
    std::string sym = text;
    auto colon = sym.find(':');
    if (colon != std::string::npos) {
        c.beats = parseNumber(sym.substr(colon + 1), "chord '" + text + "'");
        sym = sym.substr(0, colon);
    }
    if (sym.empty() || pitchClass(sym[0]) < 0) throw ParseError("not a chord: '" + text + "'");
    int pc = pitchClass(sym[0]);
    size_t i = 1;
    if (i < sym.size() && (sym[i] == '#' || sym[i] == 'b')) {
        pc += sym[i] == '#' ? 1 : -1;
        ++i;
    }
    // Wraps accidentals that leave the octave: Cb is -1 and becomes 11, B# is 12 and becomes 0.
    c.root = (pc + 12) % 12;
    std::string q = sym.substr(i);
    static const std::map<std::string, std::vector<int>> QUALITIES = {
        {"", {0, 4, 7}},          {"m", {0, 3, 7}},          {"7", {0, 4, 7, 10}},   {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}},    {"6", {0, 4, 7, 9}},       {"m6", {0, 3, 7, 9}},   {"sus2", {0, 2, 7}},
        {"sus4", {0, 5, 7}},      {"add9", {0, 2, 4, 7}},    {"5", {0, 7}},          {"dim", {0, 3, 6}},
        {"7sus4", {0, 5, 7, 10}}, {"m9", {0, 2, 3, 7, 10}},  {"9", {0, 2, 4, 7, 10}}, {"aug", {0, 4, 8}},
    };
    auto it = QUALITIES.find(q);
    if (it == QUALITIES.end()) throw ParseError("unknown chord quality in '" + text + "'");
    c.intervals = it->second;
    return c;
}

void Score::parseFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ParseError("cannot read " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    // The file's own directory is handed on, so that relative includes are found from there and
    // not from the working directory.
    auto slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    parseText(ss.str(), path, dir);
}

void Score::parseText(const std::string& text, const std::string& origin, const std::string& dir) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    openPart_ = nullptr;
    while (std::getline(in, line)) {
        ++lineNo;
        // '#' opens a comment at the start of a word; inside a word it is a sharp (F#4).
        for (size_t h = line.find('#'); h != std::string::npos; h = line.find('#', h + 1)) {
            if (h == 0 || line[h - 1] == ' ' || line[h - 1] == '\t') {
                line = line.substr(0, h);
                break;
            }
        }
        std::string where = origin + ":" + std::to_string(lineNo);
        // Judged after the comment has been cut off, and before splitting, which loses the leading
        // blanks.
        bool continuation = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        auto words = split(line);
        if (words.empty()) {
            // A blank line, or one holding only a comment, ends the open part; an indented line
            // after it is read as a directive.
            openPart_ = nullptr;
            continue;
        }
        if (continuation && openPart_) {
            for (auto& w : words)
                if (w != "|") openPart_->tokens.push_back(w);
            continue;
        }
        openPart_ = nullptr;
        // Only the first colon separates; in "chords A : C:4 Am:4" the later ones belong to the
        // chords.
        auto colon = line.find(':');
        std::string rest = colon == std::string::npos ? "" : line.substr(colon + 1);
        directive(words, rest, where, dir);
    }
    openPart_ = nullptr;
}

// Acts on one line according to its first word. Settings go to the current sound, and a voice must
// be defined before a part that names it.
void Score::directive(const std::vector<std::string>& w, const std::string& rest, const std::string& where,
                      const std::string& dir) {
    const std::string& d = w[0];
    auto need = [&](size_t n) {
        if (w.size() < n) throw ParseError(where + ": '" + d + "' needs more words");
    };
    auto inSound = [&]() -> Sound& {
        if (!current_) throw ParseError(where + ": '" + d + "' outside a sound");
        return *current_;
    };
    if (d == "include") {
        need(2);
        // The included file is read on the spot with the same state, so a sound it opens is still
        // the current one when the outer file goes on.
        parseFile(!w[1].empty() && w[1][0] == '/' ? w[1] : dir + "/" + w[1]);
    } else if (d == "sound") {
        need(2);
        for (auto& s : sounds_)
            if (s.name == w[1]) throw ParseError(where + ": sound " + w[1] + " defined twice");
        sounds_.push_back(Sound{});
        // Taken after the push, so that it points at the element now in the list.
        current_ = &sounds_.back();
        current_->name = w[1];
    } else if (d == "kind") {
        need(2);
        auto& s = inSound();
        if (w[1] == "loop") {
            s.kind = Kind::Loop;
        } else if (w[1] == "song") {
            s.kind = Kind::Song;
        } else if (w[1] == "hub") {
            s.kind = Kind::Hub;
        } else {
            throw ParseError(where + ": unknown kind '" + w[1] + "'");
        }
    } else if (d == "tempo") {
        need(2);
        // Beats per minute become milliseconds per beat: 120 gives 500.
        inSound().beatMs = 60000.0 / parseNumber(w[1], where);
    } else if (d == "beatms") {
        need(2);
        inSound().beatMs = parseNumber(w[1], where);
    } else if (d == "offset") {
        need(2);
        inSound().offsetMs = parseNumber(w[1], where);
    } else if (d == "beats") {
        need(2);
        inSound().lengthBeats = parseNumber(w[1], where);
    } else if (d == "tail") {
        need(2);
        inSound().tailBeats = parseNumber(w[1], where);
    } else if (d == "seamless") {
        inSound().seamless = true;
    } else if (d == "reverb") {
        need(2);
        inSound().reverb = parseNumber(w[1], where);
    } else if (d == "voice") {
        need(3);
        Voice v;
        v.name = w[1];
        v.model = parseModel(w[2], where);
        for (size_t i = 3; i + 1 < w.size(); i += 2) {
            if (w[i] == "level") {
                v.levelDb = parseNumber(w[i + 1], where);
            } else if (w[i] == "pan") {
                v.pan = parseNumber(w[i + 1], where);
            } else if (w[i] == "octave") {
                v.octave = static_cast<int>(parseNumber(w[i + 1], where));
            } else if (w[i] == "bright") {
                v.bright = parseNumber(w[i + 1], where);
            } else if (w[i] == "double") {
                // The one value both switches doubling on and sets the pan of the double.
                v.doubled = true;
                v.doublePan = parseNumber(w[i + 1], where);
            } else {
                throw ParseError(where + ": unknown voice option '" + w[i] + "'");
            }
        }
        // A later voice of the same name replaces the earlier one, also for parts already read,
        // since they keep only the name.
        voices_[v.name] = v;
    } else if (d == "chords") {
        // "chords NAME : C:4 Am:4" names a progression; "chords : ..." is the sound's own.
        auto names = split(rest);
        if (names.empty()) throw ParseError(where + ": empty progression");
        std::vector<Chord> prog;
        for (auto& n : names) {
            try {
                prog.push_back(parseChord(n));
            } catch (const ParseError& e) {
                throw ParseError(where + ": " + e.what());
            }
        }
        if (w.size() >= 2 && w[1] != ":") {
            chords_[w[1]] = prog;
        } else {
            auto& s = inSound();
            // The prefix keeps this name apart from named progressions: a word starting with # in
            // the text would have been cut as a comment.
            s.chords = "#" + s.name;
            chords_[s.chords] = prog;
        }
    } else if (d == "part") {
        // part NAME VOICE STEP : tokens ...
        need(5);
        Part p;
        p.name = w[1];
        p.voice = w[2];
        if (!voices_.count(p.voice)) throw ParseError(where + ": unknown voice '" + p.voice + "'");
        p.step = parseNumber(w[3], where);
        if (p.step <= 0) throw ParseError(where + ": step must be positive");
        // Bar lines only guide the eye; they take no time.
        for (auto& t : split(rest))
            if (t != "|") p.tokens.push_back(t);
        // Inside a sound the key carries the sound's name, so two sounds can use the same part
        // name. Outside, the part is shared by all.
        std::string key = current_ ? current_->name + "/" + p.name : p.name;
        // Parts written before the first "play" are noted as the sound's own, and flatten uses
        // that list only if nothing is arranged. Later ones are reached through sections.
        if (current_ && current_->arrangement.empty()) current_->parts.push_back(key);
        parts_[key] = p;
        openPart_ = &parts_[key];
    } else if (d == "section") {
        // section NAME BEATS [chords PROG] : part part ...
        need(4);
        Section s;
        s.name = w[1];
        s.beats = parseNumber(w[2], where);
        // Options up to the colon: chords PROG, level DB.
        for (size_t i = 3; i + 1 < w.size() && w[i] != ":"; i += 2) {
            if (w[i] == "chords") {
                s.chords = w[i + 1];
            } else if (w[i] == "level") {
                s.levelDb = parseNumber(w[i + 1], where);
            } else {
                throw ParseError(where + ": unknown section option '" + w[i] + "'");
            }
        }
        s.parts = split(rest);
        // Stored under the sound's name or as shared, by the same rule as parts.
        sections_[current_ ? current_->name + "/" + s.name : s.name] = s;
    } else if (d == "play") {
        need(2);
        auto& s = inSound();
        int times = 1;
        // "x3" plays the section three times; without such a word it is played once.
        if (w.size() >= 3 && w[2].size() > 1 && w[2][0] == 'x') times = static_cast<int>(parseNumber(w[2].substr(1), where));
        if (times < 1) throw ParseError(where + ": repeat count must be at least 1");
        s.arrangement.emplace_back(w[1], times);
    } else {
        throw ParseError(where + ": unknown directive '" + d + "'");
    }
}

const Sound& Score::sound(const std::string& name) const {
    for (auto& s : sounds_)
        if (s.name == name) return s;
    throw ParseError("no sound named " + name);
}

std::vector<std::string> Score::soundNames() const {
    std::vector<std::string> out;
    for (auto& s : sounds_) out.push_back(s.name);
    return out;
}

std::vector<Chord> Score::progression(const std::string& name, const std::string& where) const {
    // No name means no chords, which is fine as long as the parts use only absolute pitches or
    // drums.
    if (name.empty()) return {};
    auto it = chords_.find(name);
    if (it == chords_.end()) throw ParseError(where + ": unknown progression '" + name + "'");
    return it->second;
}

// Repeats the part's tokens from startBeat until the given number of beats is filled, adding one
// event per sounding token. Four tokens with a step of 0.5 last 2 beats and so run four times in a
// section of 8. Events are added part by part, not in time order; flatten sorts them later.
void Score::placePart(const Part& part, double startBeat, double beats, const std::vector<Chord>& chords,
                      const Sound& sound, Flat& out) const {
    const Voice& voice = voices_.at(part.voice);
    const std::string where = sound.name + ", part " + part.name;
    auto chordAt = [&](double beat) -> const Chord* {
        if (chords.empty()) return nullptr;
        double total = 0;
        for (auto& c : chords) total += c.beats;
        // The progression repeats as well: with 16 beats of chords, beat 18 falls on beat 2. Beats
        // count from the start of the section, so each section begins with its first chord.
        double b = std::fmod(beat, total);
        for (auto& c : chords) {
            // The small margin lets a beat that lies on a boundary, give or take rounding, take
            // the next chord.
            if (b < c.beats - 1e-9) return &c;
            b -= c.beats;
        }
        return &chords.back();
    };
    double partBeats = part.step * static_cast<double>(part.tokens.size());
    // Without this, an empty part would never advance the loop below.
    if (partBeats <= 0) return;
    // Index of the note a '-' extends (pointers would dangle as the list grows).
    size_t last = SIZE_MAX;
    for (double rep = 0; rep < beats - 1e-9; rep += partBeats) {
        for (size_t i = 0; i < part.tokens.size(); ++i) {
            double beat = rep + part.step * static_cast<double>(i);
            // Cuts the last repetition short when the part does not fit a whole number of times.
            if (beat >= beats - 1e-9) break;
            const std::string& tok = part.tokens[i];
            if (tok == ".") {
                // After a rest there is nothing to hold, so a following '-' only passes time.
                // Without a rest, a '-' can extend a note across the repeat of the part.
                last = SIZE_MAX;
                continue;
            }
            if (tok == "-") {
                if (last != SIZE_MAX) out.events[last].durationMs += part.step * sound.beatMs;
                continue;
            }
            // Items, then modifiers: > accent, _ soft, /n lane (several: a chord), ~n nudge in ms.
            size_t m = tok.find_first_of(">_/~");
            std::string items = tok.substr(0, m);
            Event e;
            // Points into the score's own voices, so the flattened result must not outlive the
            // score.
            e.voice = &voice;
            double nudge = 0;
            for (size_t j = m; j != std::string::npos && j < tok.size();) {
                char c = tok[j];
                size_t next = tok.find_first_of(">_/~", j + 1);
                // The argument runs to the next modifier: "C4/2~-15" gives lane 2 and a nudge of
                // -15 ms.
                std::string arg = tok.substr(j + 1, next == std::string::npos ? std::string::npos : next - j - 1);
                if (c == '>') {
                    e.velocity = 1.0;
                } else if (c == '_') {
                    e.velocity = 0.5;
                } else if (c == '/') {
                    int lane = static_cast<int>(parseNumber(arg, where));
                    if (lane < 1 || lane > 4) throw ParseError(where + ": lane must be 1 to 4 in '" + tok + "'");
                    e.lanes.push_back(lane);
                } else if (c == '~') {
                    nudge = parseNumber(arg, where);
                }
                j = next;
            }
            if (isDrumModel(voice.model)) {
                const std::string& letters = voice.model == Model::Kit ? KIT_LETTERS : TAMBOURINE_LETTERS;
                for (char c : items) {
                    // The plus sign is optional between drum letters, so "k+h" and "kh" mean the
                    // same.
                    if (c == '+') continue;
                    if (letters.find(c) == std::string::npos)
                        throw ParseError(where + ": '" + std::string(1, c) + "' is no piece of this instrument in '" + tok + "'");
                    e.drums.push_back(c);
                }
                if (e.drums.empty()) throw ParseError(where + ": empty token '" + tok + "'");
            } else {
                std::string item;
                std::istringstream parts(items);
                while (std::getline(parts, item, '+')) {
                    if (item.empty()) continue;
                    // Absolute pitches are tried first; they need no chord and ignore the voice's
                    // octave.
                    int p = parsePitch(item);
                    if (p >= 0) {
                        e.pitches.push_back(p);
                        continue;
                    }
                    const Chord* chord = chordAt(beat);
                    if (!chord) throw ParseError(where + ": '" + item + "' needs a chord progression");
                    // Same numbering as parsePitch: octave 2 with root A is 3 * 12 + 9 = 45.
                    int rootPitch = (voice.octave + 1) * 12 + chord->root;
                    if (item == "*" || item == "*^") {
                        e.strumUp = item == "*^";
                        if (voice.model == Model::EPiano) {
                            // Close voicing of up to four notes from the root.
                            for (int iv : chord->intervals) e.pitches.push_back(rootPitch + iv);
                        } else {
                            // Guitar voicing: root, fifth, octave, third, fifth, octave, kept on the neck.
                            int r = rootPitch;
                            // 40 is E2 in this numbering. A C in octave 2 would be 36 and is
                            // raised to 48.
                            if (r < 40) r += 12;
                            e.pitches.push_back(r);
                            e.pitches.push_back(r + degreeInterval(*chord, 5));
                            e.pitches.push_back(r + 12);
                            e.pitches.push_back(r + 12 + degreeInterval(*chord, 3));
                            // A chord of four or more tones ends on its last interval, so that a
                            // seventh is heard: E7 from 40 tops out at 62, while plain E stops at
                            // 59.
                            if (chord->intervals.size() > 3)
                                e.pitches.push_back(r + 12 + chord->intervals.back());
                            else
                                e.pitches.push_back(r + 12 + degreeInterval(*chord, 5));
                        }
                        continue;
                    }
                    std::string deg = item;
                    int shift = 0;
                    // Trailing commas lower the note by an octave each and apostrophes raise it:
                    // "R," over A at 45 gives 33.
                    while (!deg.empty() && deg.back() == ',') {
                        shift -= 12;
                        deg.pop_back();
                    }
                    while (!deg.empty() && deg.back() == '\'') {
                        shift += 12;
                        deg.pop_back();
                    }
                    int degree = deg == "R" ? 1 : (deg.empty() ? 0 : std::atoi(deg.c_str()));
                    // atoi would read "5x" as 5, so each character is checked too. An empty degree
                    // arrives here as 0 and is refused.
                    if (degree < 1 || degree > 14 || (deg != "R" && !std::all_of(deg.begin(), deg.end(), ::isdigit)))
                        throw ParseError(where + ": cannot read '" + item + "' in '" + tok + "'");
                    e.pitches.push_back(rootPitch + degreeInterval(*chord, degree) + shift);
                }
                if (e.pitches.empty()) throw ParseError(where + ": empty token '" + tok + "'");
            }
            // With an offset of 100 ms, 500 ms beats, a section starting at beat 4 and a token at
            // 1.5, the note falls at 2850 ms. The nudge moves the start but not the length.
            e.timeMs = sound.offsetMs + (startBeat + beat) * sound.beatMs + nudge;
            if (e.timeMs < 0) throw ParseError(where + ": a note before the start of the sound");
            e.durationMs = part.step * sound.beatMs;
            // What the player taps keeps its written strength: it must stand out.
            if (e.lanes.empty()) e.velocity *= metricWeight(startBeat + beat);
            out.events.push_back(e);
            last = out.events.size() - 1;
        }
    }
}

// Section levels, a rise over the last bar into a louder section (a drop
// into a softer one is sudden), and each note a little uneven in strength.
// Only strengths change: every note stays on its charted time.
void Score::applyDynamics(const Sound& sound, Flat& out) const {
    // Four beats, taken as one bar: 2000 ms at 500 ms per beat.
    const double riseMs = 4 * sound.beatMs;
    uint64_t state = 0x5EEDULL;
    // Seeding from the name makes a sound come out the same on each run.
    for (char c : sound.name) state = (state ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    size_t k = 0;
    for (auto& e : out.events) {
        double level = 0;
        if (!out.sections.empty()) {
            while (k + 1 < out.sections.size() && e.timeMs >= out.sections[k].endMs - 0.5) ++k;
            const auto& sec = out.sections[k];
            level = sec.levelDb;
            // With a rise from -3 to 0 dB over 2000 ms, a note 500 ms before the end gets -3 + 3 *
            // 0.75 = -0.75 dB.
            double toEnd = sec.endMs - e.timeMs;
            if (k + 1 < out.sections.size() && toEnd < riseMs && toEnd > 0) {
                double next = out.sections[k + 1].levelDb;
                if (next > level) level += (next - level) * (1 - toEnd / riseMs);
            }
        }
        double uneven = e.lanes.empty() ? 0.07 : 0.0;
        // A noise value is drawn even for notes in lanes, where its weight is 0, so giving a note
        // a lane does not change the unevenness of the others. The cap keeps strengths at 1 or
        // below.
        e.velocity = std::min(1.0, e.velocity * std::pow(10.0, level / 20.0) * (1 + uneven * unitNoise(state)));
    }
}

// A sound without "play" lines is one stretch of its own parts and must state its beats. Otherwise
// the sections follow one another, repeats included.
Score::Flat Score::flatten(const std::string& soundName) const {
    const Sound& s = sound(soundName);
    Flat out;
    double endBeat = 0;
    if (s.arrangement.empty()) {
        auto prog = progression(s.chords, s.name);
        if (s.lengthBeats <= 0) throw ParseError(s.name + ": a loop needs 'beats'");
        for (auto& key : s.parts) placePart(parts_.at(key), 0, s.lengthBeats, prog, s, out);
        endBeat = s.lengthBeats;
    } else {
        double beat = 0;
        for (auto& [name, times] : s.arrangement) {
            // A section belonging to the sound hides a shared one of the same name; parts are
            // looked up the same way.
            auto it = sections_.find(s.name + "/" + name);
            if (it == sections_.end()) it = sections_.find(name);
            if (it == sections_.end()) throw ParseError(s.name + ": unknown section '" + name + "'");
            const Section& sec = it->second;
            auto prog = progression(sec.chords, s.name + ", section " + sec.name);
            for (int t = 0; t < times; ++t) {
                for (auto& pname : sec.parts) {
                    auto pit = parts_.find(s.name + "/" + pname);
                    if (pit == parts_.end()) pit = parts_.find(pname);
                    if (pit == parts_.end())
                        throw ParseError(s.name + ", section " + sec.name + ": unknown part '" + pname + "'");
                    placePart(pit->second, beat, sec.beats, prog, s, out);
                }
                out.sections.push_back(
                    {sec.name, s.offsetMs + beat * s.beatMs, s.offsetMs + (beat + sec.beats) * s.beatMs, sec.levelDb});
                beat += sec.beats;
            }
        }
        // A stated length overrides the sum of the sections; events past it are dropped below.
        endBeat = s.lengthBeats > 0 ? s.lengthBeats : beat;
    }
    // Being stable, the sort leaves simultaneous notes in the order their parts were placed.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const Event& a, const Event& b) { return a.timeMs < b.timeMs; });
    // The tail is kept apart and is not counted in the length.
    out.lengthMs = s.offsetMs + endBeat * s.beatMs;
    out.tailMs = s.tailBeats * s.beatMs;
    // Drop what starts at or after the end of a loop.
    out.events.erase(std::remove_if(out.events.begin(), out.events.end(),
                                    [&](const Event& e) { return e.timeMs >= out.lengthMs - 0.5; }),
                     out.events.end());
    // Needs the events in time order, because it moves through the sections only forwards.
    applyDynamics(s, out);
    // Each lane of a note gives a mark of its own, at the time rounded to a whole millisecond.
    for (auto& e : out.events)
        for (int lane : e.lanes) out.chart.push_back({static_cast<int>(std::lround(e.timeMs)), lane});
    std::stable_sort(out.chart.begin(), out.chart.end(), [](const ChartMark& a, const ChartMark& b) {
        return a.st != b.st ? a.st < b.st : a.ch < b.ch;
    });
    // Sorting by time and then lane has put equal marks side by side, so comparing neighbours
    // finds every clash, including notes that meet only after rounding.
    for (size_t i = 1; i < out.chart.size(); ++i) {
        if (out.chart[i].st == out.chart[i - 1].st && out.chart[i].ch == out.chart[i - 1].ch)
            throw ParseError(s.name + ": two chart notes in lane " + std::to_string(out.chart[i].ch) + " at " +
                             std::to_string(out.chart[i].st) + " ms");
    }
    return out;
}

}  // namespace musicgen
