/*
 * Turns the JSON text of a composed clip into a checked document, and works out how a part is
 * placed at a given frame. fromText reads the frame count first, because it bounds the later frame
 * numbers, then the parts with their keys, and last the actions, whose targets are looked up among
 * the parts already stored. Errors on the way are thrown as ArtError with the file and the place.
 * The finished document is shared by the clips that instantiate makes from it, and they ask it for
 * part states and frame actions.
 */
#include "runtime/art/ComposedDocument.hpp"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "runtime/art/ArtError.hpp"
#include "runtime/art/ComposedClip.hpp"

namespace rt::detail {

namespace {

using json = nlohmann::json;

constexpr int kMaxFrames = 100000;

// Reads one clip file, naming the file and the place in every error.
struct Reader {
    // A reference, so the path string must outlive the reader.
    const std::string& file;

    // Builds messages such as "file: part 2 (\"drum\"): key 1: ...", leaving out the place when it
    // is empty. Being noreturn, it lets easeNamed end without a return value.
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw ArtError(file + ": " + (where.empty() ? "" : where + ": ") + what);
    }

    // Refusing unknown fields makes a misspelled one, such as "rotaton", stop the load instead of
    // being ignored.
    void onlyFields(const json& object, const std::set<std::string>& allowed, const std::string& where) const {
        for (const auto& [key, value] : object.items())
            if (!allowed.count(key)) fail(where, "unknown field \"" + key + "\"");
    }

    // The field must exist: at() on a missing key throws the JSON library's own exception, not
    // ArtError, so callers test contains first. A value written as 3.0 is refused, because the
    // parser stores it as a floating-point number.
    int integer(const json& object, const char* key, int lo, int hi, const std::string& where) const {
        const json& v = object.at(key);
        if (!v.is_number_integer()) fail(where, "\"" + std::string(key) + "\" must be a whole number");
        // Read wide and compared before narrowing, so that 5000000000 is reported as out of range
        // instead of being cut down to some other int.
        auto n = v.get<long long>();
        if (n < lo || n > hi)
            fail(where, "\"" + std::string(key) + "\" is " + std::to_string(n) + ", outside " + std::to_string(lo) + ".." +
                            std::to_string(hi));
        return static_cast<int>(n);
    }

    double number(const json& object, const char* key, const std::string& where) const {
        const json& v = object.at(key);
        if (!v.is_number() || !std::isfinite(v.get<double>())) fail(where, "\"" + std::string(key) + "\" must be a number");
        return v.get<double>();
    }

    // Empty text is refused because an empty name or target has a meaning of its own here: a part
    // without a name, or the clip itself.
    std::string text(const json& object, const char* key, const std::string& where) const {
        const json& v = object.at(key);
        if (!v.is_string() || v.get<std::string>().empty()) fail(where, "\"" + std::string(key) + "\" must be a non-empty text");
        return v.get<std::string>();
    }
};

KeyEase easeNamed(const Reader& r, const std::string& name, const std::string& where) {
    if (name == "linear") return KeyEase::Linear;
    if (name == "hold") return KeyEase::Hold;
    if (name == "in") return KeyEase::In;
    if (name == "out") return KeyEase::Out;
    if (name == "inOut") return KeyEase::InOut;
    r.fail(where, "\"ease\" is \"" + name + "\"; use linear, hold, in, out or inOut");
}

// Bends the share t of the way between two keys, from 0 to 1. At t = 0.25, In gives 0.0625, Out
// 0.4375 and InOut 0.125. Hold stays at 0, so the earlier key's state lasts until the next key's
// frame, where stateAt moves on to that key.
double eased(KeyEase e, double t) {
    switch (e) {
        case KeyEase::Hold: return 0;
        case KeyEase::In: return t * t;
        case KeyEase::Out: return 1 - (1 - t) * (1 - t);
        case KeyEase::InOut: return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case KeyEase::Linear: break;
    }
    return t;
}

// The dot must stay out of names because it separates the steps of a target path. The cast matters
// too: isalnum is undefined for negative char values.
bool isPlainName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

}  // namespace

// Outside the span of the keys the nearest key's state holds, and without keys the base state
// does. Whether the part is present at this frame is not checked here; ComposedClip does that with
// from and to.
PartState ComposedPart::stateAt(int frame) const {
    if (keys.empty()) return base;
    if (frame <= keys.front().at) return keys.front().state;
    if (frame >= keys.back().at) return keys.back().state;
    // The search needs no end test, since frame is below the last key's here. It stops at the last
    // key not after frame. With keys at 1, 11 and 21, frame 11 gives the pair 11 and 21.
    size_t i = 0;
    while (keys[i + 1].at <= frame) ++i;
    const PartKey& a = keys[i];
    const PartKey& b = keys[i + 1];
    // The divisor is at least 1 because fromText accepts only rising key frames. Between keys at 1
    // and 11 with x 0 and 50, frame 6 gives 5 / 10 = 0.5 and x 25 when linear; with In, t becomes
    // 0.25 and x 12.5.
    double t = eased(a.ease, static_cast<double>(frame - a.at) / (b.at - a.at));
    // Weighted, not u + (v - u) * t: v - u overflows for values far apart.
    auto mix = [t](double u, double v) { return u * (1 - t) + v * t; };
    PartState s;
    s.x = mix(a.state.x, b.state.x);
    s.y = mix(a.state.y, b.state.y);
    s.scaleX = mix(a.state.scaleX, b.state.scaleX);
    s.scaleY = mix(a.state.scaleY, b.state.scaleY);
    s.rotation = mix(a.state.rotation, b.state.rotation);
    s.alpha = mix(a.state.alpha, b.state.alpha);
    // A frame number cannot be blended, so the picture changes only on reaching a key.
    s.show = a.state.show;
    return s;
}

std::shared_ptr<ComposedDocument> ComposedDocument::parse(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ArtError(path + ": cannot be read");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return fromText(bytes.str(), path);
}

std::shared_ptr<ComposedDocument> ComposedDocument::fromText(const std::string& bytes, const std::string& path) {
    json root;
    // The library's exception is turned into ArtError here, so callers meet the same error type
    // for bad syntax as for bad content.
    try {
        root = json::parse(bytes);
    } catch (const json::exception& e) {
        throw ArtError(path + ": not valid JSON: " + e.what());
    }
    Reader r{path};
    if (!root.is_object()) r.fail("", "the file must hold one JSON object");
    r.onlyFields(root, {"frames", "parts", "actions"}, "");
    if (!root.contains("frames")) r.fail("", "\"frames\" (the frame count) is missing");

    // The constructor is private, which make_shared could not reach.
    std::shared_ptr<ComposedDocument> doc(new ComposedDocument(path));
    doc->frames_ = r.integer(root, "frames", 1, kMaxFrames, "");
    const int frames = doc->frames_;

    // A missing list counts as an empty one, so a clip may have frames and no parts.
    const json parts = root.value("parts", json::array());
    if (!parts.is_array()) r.fail("", "\"parts\" must be a list");
    std::set<std::string> names;
    int index = 0;
    for (const json& p : parts) {
        ++index;
        ComposedPart part;
        std::string where = "part " + std::to_string(index);
        if (!p.is_object()) r.fail(where, "must be an object");
        if (p.contains("name")) {
            part.name = r.text(p, "name", where);
            if (!isPlainName(part.name)) r.fail(where, "the name \"" + part.name + "\" may hold only letters, digits, _ and -");
            if (!names.insert(part.name).second) r.fail(where, "a second part is named \"" + part.name + "\"");
        }
        // The two tests are equal when the part gives both fields or neither, and both cases are
        // refused below.
        part.nested = p.contains("clip");
        if (part.nested == p.contains("art")) r.fail(where, "give either \"art\" (a still picture) or \"clip\" (a clip that plays on its own)");
        std::string artName = r.text(p, part.nested ? "clip" : "art", where);
        where += " (\"" + (part.name.empty() ? artName : part.name) + "\")";
        // From here on messages carry the part's name, or its art's name when it has none.
        part.label = where;
        // The allowed fields depend on the kind: "play" goes with a nested clip and "show" with a
        // still picture, so a nested part keeps show at 1.
        r.onlyFields(p, part.nested ? std::set<std::string>{"name", "clip", "play", "from", "to", "keys"}
                                    : std::set<std::string>{"name", "art", "show", "from", "to", "keys"},
                     where);
        try {
            // The art is loaded while this file is being read, so a broken or absent picture fails
            // the whole clip. The inner message is kept and this part's place is put before it.
            part.art = loadArtDocument(findArtFile(artName, path));
        } catch (const ArtError& e) {
            r.fail(where, e.what());
        }
        if (p.contains("play")) {
            if (!p["play"].is_boolean()) r.fail(where, "\"play\" must be true or false");
            part.play = p["play"].get<bool>();
        }
        const int artFrames = part.art->frameCount();
        if (p.contains("show")) part.base.show = r.integer(p, "show", 1, artFrames, where);
        part.from = p.contains("from") ? r.integer(p, "from", 1, frames, where) : 1;
        // The lower bound is the part's own first frame, so the range holds at least one frame:
        // from 5 with to 3 is an error.
        part.to = p.contains("to") ? r.integer(p, "to", part.from, frames, where) : frames;

        const json keys = p.value("keys", json::array());
        if (!keys.is_array()) r.fail(where, "\"keys\" must be a list");
        // Carried from key to key and copied into each. If key 1 sets x to 10 and key 2 sets only
        // y to 5, key 2 holds x 10 and y 5.
        PartState state = part.base;
        int k = 0;
        for (const json& key : keys) {
            std::string kw = where + ": key " + std::to_string(++k);
            if (!key.is_object()) r.fail(kw, "must be an object");
            r.onlyFields(key,
                         part.nested ? std::set<std::string>{"at", "x", "y", "scale", "scaleX", "scaleY", "rotation", "alpha", "ease"}
                                     : std::set<std::string>{"at", "x", "y", "scale", "scaleX", "scaleY", "rotation", "alpha", "ease", "show"},
                         kw);
            if (!key.contains("at")) r.fail(kw, "\"at\" (its frame) is missing");
            // Made anew for each key, so unlike the placement the ease is not carried over: a key
            // without one is linear.
            PartKey pk;
            pk.at = r.integer(key, "at", 1, frames, kw);
            // Strictly rising frames are what stateAt relies on, both for its search and for its
            // division.
            if (!part.keys.empty() && pk.at <= part.keys.back().at)
                r.fail(kw, "\"at\" " + std::to_string(pk.at) + " does not come after the previous key's " +
                               std::to_string(part.keys.back().at));
            // A key keeps what it does not name from the key before.
            if (key.contains("x")) state.x = r.number(key, "x", kw);
            if (key.contains("y")) state.y = r.number(key, "y", kw);
            if (key.contains("scale") && (key.contains("scaleX") || key.contains("scaleY")))
                r.fail(kw, "give \"scale\" or \"scaleX\"/\"scaleY\", not both");
            if (key.contains("scale")) state.scaleX = state.scaleY = r.number(key, "scale", kw);
            if (key.contains("scaleX")) state.scaleX = r.number(key, "scaleX", kw);
            if (key.contains("scaleY")) state.scaleY = r.number(key, "scaleY", kw);
            if (key.contains("rotation")) state.rotation = r.number(key, "rotation", kw);
            if (key.contains("alpha")) {
                state.alpha = r.number(key, "alpha", kw);
                if (state.alpha < 0 || state.alpha > 1) r.fail(kw, "\"alpha\" must lie between 0 and 1");
            }
            // Bounded by the frame count of the part's art, not of this clip.
            if (key.contains("show")) state.show = r.integer(key, "show", 1, artFrames, kw);
            if (key.contains("ease")) {
                if (!key["ease"].is_string()) r.fail(kw, "\"ease\" must be a text");
                pk.ease = easeNamed(r, key["ease"].get<std::string>(), kw);
            }
            pk.state = state;
            part.keys.push_back(pk);
        }
        doc->parts_.push_back(std::move(part));
    }

    const json actions = root.value("actions", json::array());
    if (!actions.is_array()) r.fail("", "\"actions\" must be a list");
    index = 0;
    for (const json& a : actions) {
        std::string where = "action " + std::to_string(++index);
        if (!a.is_object()) r.fail(where, "must be an object");
        r.onlyFields(a, {"at", "do", "target", "frame"}, where);
        if (!a.contains("at") || !a.contains("do")) r.fail(where, "needs \"at\" (its frame) and \"do\"");
        int at = r.integer(a, "at", 1, frames, where);
        FrameAction fa;
        std::string what = r.text(a, "do", where);
        if (what == "stop")
            fa.kind = FrameAction::Kind::Stop;
        else if (what == "play")
            fa.kind = FrameAction::Kind::Play;
        else if (what == "gotoAndStop")
            fa.kind = FrameAction::Kind::GotoAndStop;
        else if (what == "gotoAndPlay")
            fa.kind = FrameAction::Kind::GotoAndPlay;
        else
            r.fail(where, "\"do\" is \"" + what + "\"; use stop, play, gotoAndStop or gotoAndPlay");
        // Resolve the target now so that a wrong name fails when the file loads.
        const ArtDocument* target = doc.get();
        // Owns the document that target points at once the path has left this file.
        ArtDocumentPtr held;
        if (a.contains("target")) {
            fa.target = r.text(a, "target", where);
            std::string rest = fa.target;
            // Takes one step off the path each time. For "kesh.cymbal1" it looks up "kesh" in this
            // document and then "cymbal1" in the one found, and target ends at the innermost. This
            // document answers for nested parts only, so a still picture is refused as its first
            // step.
            while (!rest.empty()) {
                size_t dot = rest.find('.');
                std::string step = rest.substr(0, dot);
                rest = dot == std::string::npos ? "" : rest.substr(dot + 1);
                held = target->childDocument(step);
                if (!held)
                    r.fail(where, (step == fa.target ? std::string("there is") : "the target \"" + fa.target + "\" has") +
                                      " no nested clip named \"" + step + "\"");
                target = held.get();
            }
        }
        bool isGoto = fa.kind == FrameAction::Kind::GotoAndStop || fa.kind == FrameAction::Kind::GotoAndPlay;
        // Refuses both a goto without a frame and a frame on a plain stop or play.
        if (isGoto != a.contains("frame")) r.fail(where, isGoto ? "\"frame\" is missing" : "\"frame\" belongs only to a goto");
        // The limit is the target's length, not this clip's: in a clip of 10 frames, a goto to
        // frame 25 is valid for a nested clip of 40.
        if (isGoto) fa.frame = r.integer(a, "frame", 1, target->frameCount(), where);
        // Actions on the same frame keep the order of the file and run in it.
        doc->actions_[at].push_back(fa);
    }
    return doc;
}

// Needs a document already owned by a shared_ptr, as those from fromText are. Each call makes a
// separate clip that keeps the document alive.
std::shared_ptr<Clip> ComposedDocument::instantiate() const {
    return std::make_shared<ComposedClip>(std::static_pointer_cast<const ComposedDocument>(shared_from_this()));
}

// Counts still and nested parts alike, whatever frames they appear in.
bool ComposedDocument::hasChildNamed(const std::string& name) const {
    for (const ComposedPart& p : parts_)
        if (p.name == name) return true;
    return false;
}

// Null both for an unknown name and for a still part, which has no timeline to control.
std::shared_ptr<const ArtDocument> ComposedDocument::childDocument(const std::string& name) const {
    for (const ComposedPart& p : parts_)
        if (p.nested && p.name == name) return p.art;
    return nullptr;
}

// The pointer leads into the document's own map, so it must not be kept longer than the document.
// Null means the frame has no actions.
const std::vector<FrameAction>* ComposedDocument::actionsAt(int frame) const {
    auto it = actions_.find(frame);
    return it == actions_.end() ? nullptr : &it->second;
}

}  // namespace rt::detail
