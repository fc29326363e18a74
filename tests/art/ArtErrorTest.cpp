/*
 * Feeds the art loader malformed SVG and clip JSON and checks that the failure is an rt::ArtError
 * whose text names the file and the fault. A table of rows drives one test body, which writes a
 * row's content to disk, loads it by path and searches the message for the row's fragments. The
 * clip rows refer to art by name, so their directory is first filled with one sound and one broken
 * SVG. Two plain tests at the end cover lookups by name and a second load of a path whose content
 * has changed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ArtTestSupport.hpp"
#include "runtime/art/ArtLibrary.hpp"

namespace fs = std::filesystem;

namespace {

// Each case is written to a file of its own; loading it must throw an
// ArtError that names the file and says what is wrong.
struct BadArt {
    // The ending matters as much as the content: it has to be .svg or .clip.json, or the load
    // fails on the name alone, as the WrongEnding row expects. In the ClipJson suite it also
    // becomes the case name, so it must be unique there.
    const char* file;
    std::string content;
    // Each fragment has to occur somewhere in the message; their order is not checked.
    std::vector<std::string> saying;  // parts of the message besides the file
};

// Holds the directory that the rows share. It is made on the first call of dir() and keeps the
// same path for the rest of the process.
class BadArtFiles : public ::testing::TestWithParam<BadArt> {
protected:
    static fs::path dir() {
        static fs::path d = [] {
            // The process id in the directory name keeps test processes that run at the same time
            // from overwriting each other's files. Without ZANDREL_DATA_DIR the system's temporary
            // directory is the base.
            const char* data = std::getenv("ZANDREL_DATA_DIR");
            fs::path p = (data ? fs::path(data) : fs::temp_directory_path()) / ("bad-art-" + std::to_string(::getpid()));
            fs::create_directories(p);
            // Art beside the bad files for clip files to refer to: one sound, one broken.
            fs::copy_file(fixture("ThreeFrames.svg"), p / "ThreeFrames.svg", fs::copy_options::overwrite_existing);
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before any row loads it. Neither tag is closed; the BrokenPart row needs that to see
            // a part's own fault reported through the clip that uses it.
            std::ofstream(p / "Broken.svg") << "<svg><g id=\"f1\">";
            return p;
        }();
        return d;
    }
};

// Runs once per row of both suites below. Only rt::ArtError is caught, so an exception of another
// type also fails the row.
TEST_P(BadArtFiles, FailWithAMessageNamingTheFile) {
    const BadArt& c = GetParam();
    fs::path path = dir() / c.file;
    {
        // Binary mode keeps the bytes as the row gives them, and the inner block closes the stream
        // so that the loader sees the complete file.
        std::ofstream out(path, std::ios::binary);
        out << c.content;
    }
    try {
        rt::ArtLibrary::loadFile(path.string());
        // Reached only when the load did not throw. FAIL records the failure and returns from the
        // test.
        FAIL() << "loaded " << c.file;
    } catch (const rt::ArtError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        // Set ART_SHOW_ERRORS to read the full messages, for instance when choosing fragments for
        // a new row.
        if (std::getenv("ART_SHOW_ERRORS")) std::printf("%s\n", message.c_str());
        for (const std::string& s : c.saying) EXPECT_NE(message.find(s), std::string::npos) << message;
    }
}

// The viewBox gives the drawing a size, so a row built on this head fails for its own fault and
// not for a missing size. Rows about the viewBox or the root element write out their whole text
// instead.
const char* kHead = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-10 -10 20 20\">";

std::string svg(const std::string& body) { return kHead + body + "</svg>"; }

// No name generator is passed here, so GoogleTest numbers these cases from 0 in table order;
// inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Svg, BadArtFiles,
    ::testing::Values(
        BadArt{"Unclosed.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"f1\">", {"not well-formed XML"}},
        BadArt{"Empty.svg", "", {"not well-formed XML"}},
        BadArt{"NotSvg.svg", "<html/>", {"root element is <html>"}},
        BadArt{"NoFrames.svg", svg("<rect width=\"4\" height=\"4\"/>"), {"outside the frame groups"}},
        BadArt{"NoFrameAtAll.svg", svg("<defs/>"), {"no frame group"}},
        BadArt{"Gap.svg", svg("<g id=\"f1\"/><g id=\"f3\"/>"), {"no f2"}},
        BadArt{"TwiceF1.svg", svg("<g id=\"f1\"/><g id=\"f1\"/>"), {"two frame groups f1"}},
        BadArt{"BadViewBox.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 -5\"><g id=\"f1\"/></svg>",
               {"viewBox"}},
        BadArt{"NoSize.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"f1\"/></svg>", {"viewBox"}},
        BadArt{"BadTransform.svg",
               svg("<g id=\"f1\"><g id=\"arm\" transform=\"translate(10,\"/></g>"),
               {"\"arm\"", "translate(10,", "not valid"}},
        BadArt{"TwoIds.svg", svg("<g id=\"f1\"><g id=\"a\"/><rect id=\"a\"/></g>"),
               {"frame f1", "two elements with the id \"a\""}},
        BadArt{"FrameIdReused.svg", svg("<g id=\"f1\"><g id=\"f1\"/></g>"), {"\"f1\" names a frame"}},
        BadArt{"IdInText.svg", svg("<g id=\"f1\"><text><tspan id=\"t\">x</tspan></text></g>"),
               {"\"t\"", "<text>"}},
        // Well-formed for the XML reader, refused by librsvg (an undeclared prefix).
        BadArt{"Refused.svg", svg("<g id=\"f1\"><use xlink:href=\"#x\"/></g>"),
               {"librsvg refused it", "xlink"}},
        BadArt{"WrongEnding.png", "not art", {".svg or .clip.json"}}));

// Messages count parts, keys and actions from 1, so the second key of the first part is "part 1
// ... key 2". A part is quoted by its name, or by its art or clip when it has none. Ranges depend
// on the row: ThreeFrames has three frames, so "show" 4 lies outside 1..3, while "from" 4 in a
// clip of 5 frames leaves 4..5 for "to". The Loop row refers to its own file name, which makes the
// clip contain itself.
INSTANTIATE_TEST_SUITE_P(
    ClipJson, BadArtFiles,
    ::testing::Values(
        BadArt{"NotJson.clip.json", "{\"frames\": 3,", {"not valid JSON"}},
        BadArt{"List.clip.json", "[]", {"one JSON object"}},
        BadArt{"NoFrames.clip.json", "{\"parts\": []}", {"\"frames\""}},
        BadArt{"ZeroFrames.clip.json", "{\"frames\": 0}", {"\"frames\" is 0"}},
        BadArt{"Typo.clip.json", "{\"frames\": 2, \"part\": []}", {"unknown field \"part\""}},
        BadArt{"MissingArt.clip.json", "{\"frames\": 2, \"parts\": [{\"name\": \"arm\", \"art\": \"NoSuchArt\"}]}",
               {"part 1 (\"arm\")", "no art named \"NoSuchArt\""}},
        BadArt{"PathAsName.clip.json", "{\"frames\": 2, \"parts\": [{\"art\": \"../ThreeFrames\"}]}",
               {"part 1", "not an art name"}},
        BadArt{"KeyOutside.clip.json", "{\"frames\": 3, \"parts\": [{\"art\": \"ThreeFrames\", \"keys\": [{\"at\": 5}]}]}",
               {"part 1 (\"ThreeFrames\"): key 1", "\"at\" is 5, outside 1..3"}},
        BadArt{"KeysBackwards.clip.json",
               "{\"frames\": 9, \"parts\": [{\"name\": \"leg\", \"art\": \"ThreeFrames\", \"keys\": [{\"at\": 4}, {\"at\": 2}]}]}",
               {"part 1 (\"leg\"): key 2", "does not come after"}},
        BadArt{"KeyTypo.clip.json",
               "{\"frames\": 2, \"parts\": [{\"art\": \"ThreeFrames\", \"keys\": [{\"at\": 1, \"rotate\": 4}]}]}",
               {"key 1", "unknown field \"rotate\""}},
        BadArt{"KeyNotNumber.clip.json",
               "{\"frames\": 2, \"parts\": [{\"art\": \"ThreeFrames\", \"keys\": [{\"at\": 1, \"x\": \"left\"}]}]}",
               {"key 1", "\"x\" must be a number"}},
        BadArt{"Alpha.clip.json",
               "{\"frames\": 2, \"parts\": [{\"art\": \"ThreeFrames\", \"keys\": [{\"at\": 1, \"alpha\": 2}]}]}",
               {"\"alpha\" must lie between 0 and 1"}},
        BadArt{"ShowBeyond.clip.json",
               "{\"frames\": 2, \"parts\": [{\"art\": \"ThreeFrames\", \"keys\": [{\"at\": 1, \"show\": 4}]}]}",
               {"\"show\" is 4, outside 1..3"}},
        BadArt{"Ease.clip.json",
               "{\"frames\": 2, \"parts\": [{\"art\": \"ThreeFrames\", \"keys\": [{\"at\": 1, \"ease\": \"bounce\"}]}]}",
               {"\"ease\" is \"bounce\""}},
        BadArt{"ArtAndClip.clip.json", "{\"frames\": 2, \"parts\": [{\"art\": \"ThreeFrames\", \"clip\": \"ThreeFrames\"}]}",
               {"part 1", "either \"art\""}},
        BadArt{"SameName.clip.json",
               "{\"frames\": 2, \"parts\": [{\"name\": \"a\", \"art\": \"ThreeFrames\"}, {\"name\": \"a\", \"art\": \"ThreeFrames\"}]}",
               {"part 2", "second part is named \"a\""}},
        BadArt{"FromTo.clip.json", "{\"frames\": 5, \"parts\": [{\"art\": \"ThreeFrames\", \"from\": 4, \"to\": 2}]}",
               {"\"to\" is 2, outside 4..5"}},
        BadArt{"Loop.clip.json", "{\"frames\": 2, \"parts\": [{\"clip\": \"Loop\"}]}", {"part 1 (\"Loop\")", "contains itself"}},
        BadArt{"BadTarget.clip.json",
               "{\"frames\": 2, \"parts\": [{\"name\": \"hero\", \"clip\": \"ThreeFrames\"}],"
               " \"actions\": [{\"at\": 2, \"do\": \"stop\", \"target\": \"villain\"}]}",
               {"action 1", "no nested clip named \"villain\""}},
        BadArt{"StillTarget.clip.json",
               "{\"frames\": 2, \"parts\": [{\"name\": \"hero\", \"art\": \"ThreeFrames\"}],"
               " \"actions\": [{\"at\": 2, \"do\": \"play\", \"target\": \"hero\"}]}",
               {"action 1", "no nested clip named \"hero\""}},
        BadArt{"GotoBeyond.clip.json",
               "{\"frames\": 2, \"parts\": [{\"name\": \"hero\", \"clip\": \"ThreeFrames\"}],"
               " \"actions\": [{\"at\": 1, \"do\": \"gotoAndStop\", \"target\": \"hero\", \"frame\": 7}]}",
               {"action 1", "\"frame\" is 7, outside 1..3"}},
        BadArt{"BadDo.clip.json", "{\"frames\": 2, \"actions\": [{\"at\": 1, \"do\": \"jump\"}]}",
               {"action 1", "\"do\" is \"jump\""}},
        BadArt{"BrokenPart.clip.json", "{\"frames\": 2, \"parts\": [{\"name\": \"face\", \"art\": \"Broken\"}]}",
               {"part 1 (\"face\")", "Broken.svg", "not well-formed XML"}}),
    [](const auto& p) { return caseName(p.param.file); });

// Lookup by name has two kinds of refusal: a well-formed name that matches no art, and a string
// that cannot be an art name, such as a path or nothing at all.
TEST(ArtLibrary, UnknownNamesAndPathsAreRefusedWithAClearMessage) {
    const std::pair<std::string, std::string> cases[] = {
        {"NoSuchClipAnywhere", "no art named \"NoSuchClipAnywhere\""},
        {"../etc/passwd", "not an art name"},
        {"", "not an art name"},
    };
    for (const auto& [name, saying] : cases) {
        SCOPED_TRACE(name);
        try {
            rt::ArtLibrary::load(name);
            FAIL();
        } catch (const rt::ArtError& e) {
            EXPECT_NE(std::string(e.what()).find(saying), std::string::npos) << e.what();
        }
        // The same names must give a plain false here; an exception from exists() would fail the
        // test.
        EXPECT_FALSE(rt::ArtLibrary::exists(name));
    }
    // Loading by path reports a file that is not there with the same exception type as a malformed
    // one.
    EXPECT_THROW(rt::ArtLibrary::loadFile(fixture("NotThere.svg")), rt::ArtError);
}

// A failed load must leave nothing behind that spoils the next one: the same path is loaded twice,
// with different content each time.
TEST(ArtLibrary, AFileFixedAfterAFailureLoads) {
    fs::path path = fs::temp_directory_path() / ("zandrel-art-fixed-" + std::to_string(::getpid()) + ".svg");
    { std::ofstream(path) << "<svg"; }
    EXPECT_THROW(rt::ArtLibrary::loadFile(path.string()), rt::ArtError);
    { std::ofstream(path) << svg("<g id=\"f1\"><rect width=\"4\" height=\"4\"/></g>"); }
    auto clip = rt::ArtLibrary::loadFile(path.string());
    // The rect gives no x or y, which SVG takes as 0, so the bounds start at the origin. They are
    // those of the second content, 4 by 4.
    EXPECT_EQ(clip->getBounds(clip.get()), (rt::Rect{0, 0, 4, 4}));
    fs::remove(path);
}

}  // namespace
