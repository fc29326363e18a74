#pragma once

// The music notation of assets/music (see its README): voices, chord
// progressions, parts of tokens on a step grid, sections and arrangements.
// A parsed sound becomes a flat list of timed notes and chart marks.

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace musicgen {

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Model { Acoustic, Electric, Bass, EPiano, Kit, Tambourine };

struct Voice {
    std::string name;
    Model model = Model::Acoustic;
    double levelDb = 0;
    double pan = 0;      // -1 left .. 1 right
    int octave = 3;      // octave of chord roots for degree tokens
    double bright = 0.5; // 0 dull .. 1 bright, model-specific
    bool doubled = false; // a second player of every note (strings and keys)
    double doublePan = 0;
};

struct Chord {
    int root = 0;                 // pitch class 0..11
    std::vector<int> intervals;   // semitones above the root, ascending, root included
    double beats = 4;
};

// One sounding note (a strum is one event of several pitches).
struct Event {
    const Voice* voice = nullptr;
    double timeMs = 0;            // onset on the sound's clock
    double durationMs = 0;
    std::vector<int> pitches;     // MIDI numbers; drum letters use their own codes
    std::string drums;            // kit or tambourine pieces, one letter each
    bool strumUp = false;
    double velocity = 0.8;
    std::vector<int> lanes;       // 1..4 each when charted; two or more chart a chord
};

struct ChartMark {
    int st = 0;
    int ch = 0;
};

struct Part {
    std::string name;
    std::string voice;
    double step = 1;              // beats per token
    std::vector<std::string> tokens;
};

struct Section {
    std::string name;
    double beats = 0;
    std::string chords;           // progression name, may be empty
    double levelDb = 0;           // how hard the band plays it (0 = full)
    std::vector<std::string> parts;
};

enum class Kind { Loop, Song, Hub };

struct Sound {
    std::string name;
    Kind kind = Kind::Loop;
    double beatMs = 500;
    double offsetMs = 0;
    double lengthBeats = 0;       // loops: the audio length; 0 = from the arrangement
    double tailBeats = 0;
    bool seamless = false;        // the tail wraps onto the start (looping music)
    double reverb = 0.12;
    std::vector<std::string> parts;    // parts played from 0 when there is no arrangement
    std::string chords;                // progression of a loop
    std::vector<std::pair<std::string, int>> arrangement;  // section, repeats
};

class Score {
public:
    // Reads a file; `include NAME` lines read a file next to it first.
    void parseFile(const std::string& path);
    void parseText(const std::string& text, const std::string& origin, const std::string& dir);

    const Sound& sound(const std::string& name) const;
    std::vector<std::string> soundNames() const;

    // The notes and chart of one sound, in time order; lengthMs is the audio length.
    struct Flat {
        std::vector<Event> events;
        std::vector<ChartMark> chart;
        double lengthMs = 0;
        double tailMs = 0;
        struct Span {
            std::string name;
            double startMs = 0, endMs = 0;
            double levelDb = 0;
        };
        std::vector<Span> sections;  // songs: where each played section sounds
    };
    Flat flatten(const std::string& soundName) const;

private:
    void directive(const std::vector<std::string>& words, const std::string& rest, const std::string& where,
                   const std::string& dir);
    void placePart(const Part& part, double startBeat, double beats, const std::vector<Chord>& chords,
                   const Sound& sound, Flat& out) const;
    std::vector<Chord> progression(const std::string& name, const std::string& where) const;
    void applyDynamics(const Sound& sound, Flat& out) const;

    std::map<std::string, Voice> voices_;
    std::map<std::string, std::vector<Chord>> chords_;
    std::map<std::string, Part> parts_;
    std::map<std::string, Section> sections_;
    std::vector<Sound> sounds_;
    Sound* current_ = nullptr;
    Part* openPart_ = nullptr;
};

// Exposed for tests of the notation.
int parsePitch(const std::string& text);
Chord parseChord(const std::string& text);

}  // namespace musicgen
