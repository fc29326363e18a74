#include "GalleryPages.hpp"

namespace zandrel::e2e {

std::map<std::string, GalleryPages::Factory>& GalleryPages::pages() {
    // Built on first use, so registrars in other files may run first.
    static std::map<std::string, Factory> all;
    return all;
}

std::vector<std::string> GalleryPages::names() {
    std::vector<std::string> out;
    for (const auto& [name, factory] : pages()) out.push_back(name);
    return out;
}

std::unique_ptr<GalleryPage> GalleryPages::make(const std::string& name) {
    auto it = pages().find(name);
    return it == pages().end() ? nullptr : it->second();
}

}  // namespace zandrel::e2e
