/*
 * Turns an art name into a file, the file into a parsed document, and the document into a new
 * clip. Documents are cached by path, so repeated loads parse once and each call still gets its
 * own clip. A change of search folder or a cleared cache raises a counter that tells holders of
 * derived data that theirs may be stale.
 */
#include "runtime/art/ArtLibrary.hpp"

#include <filesystem>
#include <map>
#include <set>

#include "runtime/app/Assets.hpp"
#include "runtime/art/ArtDocument.hpp"
#include "runtime/art/ComposedDocument.hpp"
#include "runtime/art/SvgDocument.hpp"
#include "runtime/art/VectorCache.hpp"

namespace rt {

namespace fs = std::filesystem;

namespace {

const std::string kSvg = ".svg";
const std::string kClip = ".clip.json";

std::map<std::string, detail::ArtDocumentPtr>& documents() {
    static std::map<std::string, detail::ArtDocumentPtr> cache;
    return cache;
}

std::string& searchFolder() {
    static std::string folder;
    return folder;
}

// Files being parsed right now, to catch a clip that contains itself.
std::set<std::string>& loading() {
    static std::set<std::string> files;
    return files;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Art names are plain names, never paths.
bool isPlainName(const std::string& name) {
    // The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can be.
    if (name.empty()) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

namespace detail {

std::string findArtFile(const std::string& name, const std::string& nearFile) {
    if (!isPlainName(name)) throw ArtError("\"" + name + "\" is not an art name (letters, digits, _ and - only)");
    // Candidates go in as pairs, the .svg and then the .clip.json of one folder; the search loop
    // below relies on that order.
    std::vector<fs::path> candidates;
    if (!nearFile.empty()) {
        fs::path dir = fs::path(nearFile).parent_path();
        candidates.push_back(dir / (name + kSvg));
        candidates.push_back(dir / (name + kClip));
    }
    if (!searchFolder().empty()) {
        candidates.push_back(fs::path(searchFolder()) / (name + kSvg));
        candidates.push_back(fs::path(searchFolder()) / (name + kClip));
    }
    candidates.emplace_back(Assets::path("art/" + name + kSvg));
    candidates.emplace_back(Assets::path("art/" + name + kClip));
    // The first folder with either file wins, so art in the search folder hides the game's own art
    // of the same name. A name found as both kinds in one folder is refused instead of picking one
    // silently.
    for (size_t i = 0; i < candidates.size(); i += 2) {
        bool svg = isFile(candidates[i]), clip = isFile(candidates[i + 1]);
        if (svg && clip)
            throw ArtError(candidates[i].string() + " and " + candidates[i + 1].string() + " both exist; keep one of them");
        if (svg) return candidates[i].string();
        if (clip) return candidates[i + 1].string();
    }
    std::string tried;
    for (const fs::path& c : candidates) tried += (tried.empty() ? "" : ", ") + c.string();
    throw ArtError("no art named \"" + name + "\" (looked for " + tried + ")");
}

ArtDocumentPtr loadArtDocument(const std::string& path) {
    std::error_code ec;
    // Different spellings of a path, such as art/../art/A.svg and art/A.svg, resolve to one key
    // and so share one document.
    std::string key = fs::weakly_canonical(path, ec).string();
    if (ec) key = path;
    auto& cache = documents();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // The insert fails when this file is already being parsed further up the call stack, which
    // would otherwise recurse without end.
    if (!loading().insert(key).second) throw ArtError(path + ": the clip contains itself");
    ArtDocumentPtr doc;
    try {
        if (endsWith(path, kClip))
            doc = ComposedDocument::parse(path);
        else if (endsWith(path, kSvg))
            doc = SvgDocument::parse(path);
        else
            throw ArtError(path + ": art files end in .svg or .clip.json");
    } catch (...) {
        // Without this, a later attempt at a file that failed to parse would be reported as
        // containing itself.
        loading().erase(key);
        throw;
    }
    loading().erase(key);
    // Reached only after a successful parse, so a failure is not remembered and the next load
    // tries the file again.
    cache.emplace(key, doc);
    return doc;
}

}  // namespace detail

std::shared_ptr<Clip> ArtLibrary::load(const std::string& name) {
    return detail::loadArtDocument(detail::findArtFile(name, ""))->instantiate();
}

std::shared_ptr<Clip> ArtLibrary::loadFile(const std::string& path) {
    if (!isFile(path)) throw ArtError(path + ": no such file");
    return detail::loadArtDocument(path)->instantiate();
}

std::string ArtLibrary::fileOf(const std::string& name) { return detail::findArtFile(name, ""); }

std::shared_ptr<Clip> ArtLibrary::loadAlone(const std::string& path) {
    if (!endsWith(path, kSvg)) return nullptr;
    // Parses afresh and leaves the document cache alone, so the result is neither taken from it
    // nor added to it.
    auto doc = detail::SvgDocument::parse(path);
    return doc->hasText() ? nullptr : doc->instantiate();
}

bool ArtLibrary::exists(const std::string& name) {
    if (!isPlainName(name)) return false;
    if (!searchFolder().empty()) {
        fs::path dir(searchFolder());
        if (isFile(dir / (name + kSvg)) || isFile(dir / (name + kClip))) return true;
    }
    return isFile(Assets::path("art/" + name + kSvg)) || isFile(Assets::path("art/" + name + kClip));
}

namespace {
uint64_t changes = 0;
}  // namespace

void ArtLibrary::setSearchFolder(const std::string& folder) {
    // Cached documents stay, since they are keyed by path and not by name; only the mapping from
    // name to file can change.
    searchFolder() = folder;
    ++changes;
}

void ArtLibrary::clearCache() {
    // A document still held elsewhere lives on through its shared pointer; later loads parse the
    // file again.
    documents().clear();
    VectorCache::clearShared();
    ++changes;
}

uint64_t ArtLibrary::generation() { return changes; }

}  // namespace rt
