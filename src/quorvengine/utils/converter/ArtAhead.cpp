/*
 * Runs one asynchronous task per requested picture and keeps its future under the cache key that
 * artPicture later hands to take. The map of futures has no lock, so start, take and drop belong
 * on one thread, while the workers use only their own copies of the request and file name.
 */
#include "quorvengine/utils/converter/ArtAhead.hpp"

#include <system_error>

#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"

namespace zandrel {

std::map<std::string, ArtAhead::Pending>& ArtAhead::pending() {
    static std::map<std::string, Pending> jobs;
    return jobs;
}

void ArtAhead::start(const std::vector<Request>& requests) {
    for (const Request& r : requests) {
        // The one scale stands for both axes, so artPicture finds this job only when its sx and sy
        // are equal and snapDown matches.
        const std::string key = BitmapSequenceConverter::cacheKey(r.art, "picture", r.scale, r.scale, r.snapDown);
        if (pending().count(key)) continue;
        // Found here, so that the workers read nothing the caller may change; a
        // missing art is left to the caller, who names it.
        std::string file;
        try {
            file = rt::ArtLibrary::fileOf(r.art);
        } catch (const rt::ArtError&) {
            continue;
        }
        try {
            auto picture = std::async(std::launch::async, [r, file] {
                auto clip = rt::ArtLibrary::loadAlone(file);
                return clip ? BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*clip, r.scale, r.scale,
                                                                                         r.snapDown)
                            : nullptr;
            });
            pending().emplace(key, Pending{std::move(picture), rt::ArtLibrary::generation()});
        } catch (const std::system_error&) {
            // No thread to be had: the caller makes the picture itself.
        }
    }
}

std::optional<BitmapSequenceItemPtr> ArtAhead::take(const std::string& key) {
    auto it = pending().find(key);
    if (it == pending().end()) return std::nullopt;
    // Taken out of the map before the wait, so a job is used up by one take whatever its outcome.
    Pending job = std::move(it->second);
    pending().erase(it);
    try {
        BitmapSequenceItemPtr picture = job.picture.get();
        // A null picture also counts as nothing made ahead, which sends artPicture on to load the
        // art itself.
        if (!picture || job.generation != rt::ArtLibrary::generation()) return std::nullopt;
        return picture;
    } catch (...) {
        return std::nullopt;
    }
}

void ArtAhead::drop() {
    // Waiting instead of calling get keeps a worker's exception from being thrown here.
    for (auto& [key, job] : pending()) job.picture.wait();
    pending().clear();
}

}  // namespace zandrel
