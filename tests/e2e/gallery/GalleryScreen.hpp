#pragma once

#include <memory>
#include <string>

#include "GalleryPages.hpp"
#include "screens/IScreen.hpp"

namespace zandrel::e2e {

// A screen that shows one gallery page, named by the screen data.
class GalleryScreen : public IScreen {
public:
    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void pause() override {}
    void resume() override {}
    void remove() override;

    GalleryPage* page() const { return _page.get(); }
    const GalleryLayout& layout() const { return _layout; }

private:
    std::unique_ptr<GalleryPage> _page;
    std::shared_ptr<rt::Container> _root;
    GalleryLayout _layout;
};

}  // namespace zandrel::e2e
