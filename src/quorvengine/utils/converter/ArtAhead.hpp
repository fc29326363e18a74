#pragma once

#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"

namespace zandrel {

// Pictures of art rasterised on worker threads while the start-up's other
// loading runs, one thread per art, and handed to artPicture when a screen
// asks for them. Each worker parses its own document (outside ArtLibrary's
// cache) into its own bitmap, so no state is shared; art with text (whose
// fonts are shared) and clip files are left to the caller.
class ArtAhead {
public:
    struct Request {
        std::string art;
        double scale;
        bool snapDown;
    };

    // Starts a worker for each request whose picture is not pending already.
    static void start(const std::vector<Request>& requests);
    // The picture made ahead under artPicture's cache key, waiting for its
    // worker; nothing when none was asked for, the worker failed (the caller
    // then loads it itself, and meets the error there) or the art a name loads
    // changed meanwhile.
    static std::optional<BitmapSequenceItemPtr> take(const std::string& key);
    // Waits for every worker and forgets what they made.
    static void drop();

private:
    struct Pending {
        std::future<BitmapSequenceItemPtr> picture;
        uint64_t generation;
    };
    static std::map<std::string, Pending>& pending();
};

}  // namespace zandrel
