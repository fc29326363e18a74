#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Container.hpp"
#include "runtime/display/DisplayFwd.hpp"
#include "screens/misc/TabItem.hpp"

namespace zandrel {

// A stack of pages, one per frame of a tab art, with one header hit area per
// page taken from the art: frame n holds "button" + n over page n's header.
// A click on a header brings its page to the front; exactly one page is
// enabled and on top.
class TabHandler : public rt::Container {
public:
    using PageClass = std::function<std::shared_ptr<TabItem>()>;
    // Makes an instance of the tab art (the set needs two).
    using ClipClass = std::function<std::shared_ptr<rt::Clip>()>;

    template <class Page>
    static PageClass pageClass() {
        return [] { return std::make_shared<Page>(); };
    }

    // tabArt: the art's name; pageClasses[i] makes page i (a plain TabItem
    // where there is none); the callback is handed to every page. Throws
    // rt::ArtError when the art cannot be loaded.
    TabHandler(const std::string& tabArt, std::vector<PageClass> pageClasses, TabItem::Callback callback);
    TabHandler(const ClipClass& tabClip, std::vector<PageClass> pageClasses, TabItem::Callback callback);
    ~TabHandler() override;

    // The index of the front page.
    int currentTab() const { return _currentTab; }
    // Page 0 to the front, then every page's reset, in order.
    void reset();
    // Detaches the tab set, stops listening to the headers and removes every page, last first.
    void remove();

    int numTabs() const { return static_cast<int>(_tabList.size()); }
    const std::shared_ptr<TabItem>& tab(int i) const { return _tabList.at(static_cast<size_t>(i)); }
    // The header of page i, or null when its frame has none.
    const rt::DisplayObjectPtr& hitArea(int i) const { return _buttonList.at(static_cast<size_t>(i)); }

private:
    void onHeaderClick(int index);
    void bringToFront(int index);

    std::vector<std::shared_ptr<TabItem>> _tabList;
    std::vector<rt::DisplayObjectPtr> _buttonList;
    int _currentTab = 0;
    std::shared_ptr<rt::Container> _tabLayer;
    std::vector<rt::Connection> _headerListeners;
};

}  // namespace zandrel
