/*
 * Scans a text's pieces for two questions; a text with no pieces is empty and has no line feed.
 */
#include "quorvengine/DisplayableText.hpp"

#include <algorithm>

namespace zandrel {

bool DisplayableText::hasLineFeed() const {
    return std::any_of(_pieces.begin(), _pieces.end(),
                       [](const std::string& p) { return p.find('\n') != std::string::npos; });
}

bool DisplayableText::empty() const {
    return std::all_of(_pieces.begin(), _pieces.end(), [](const std::string& p) { return p.empty(); });
}

}  // namespace zandrel
