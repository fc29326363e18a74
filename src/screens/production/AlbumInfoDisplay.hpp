#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/misc/swaplist/SwapListMenu.hpp"

namespace rt {
class TextField;
}

namespace zandrel {

// The pop-up that tells about one album: its title, price, release day and
// sales so far, and its songs under the names they had when it was pressed.
// The first click anywhere after it has opened closes it.
class AlbumInfoDisplay : public rt::Container {
public:
    static constexpr struct {
        const char *published, *day, *total;
    } TEXT{.published = "vtStr391", .day = "vtStr123", .total = "vtStr516"};
    static constexpr const char* NAME = "albumInfo";

    AlbumInfoDisplay();
    ~AlbumInfoDisplay() override;

    // Fills the pop-up with the album of that id and opens it on the parent;
    // `onClose` runs once when it has closed.
    void show(rt::Container& parent, int albumId, std::function<void()> onClose);
    void remove();

    bool isOpen() const { return _open; }
    bool isListening() const { return _stageClick.connected(); }
    const std::shared_ptr<rt::TextField>& titleField() const { return _title; }
    // The values under the captions: price, release day, total sales.
    const std::vector<std::shared_ptr<rt::TextField>>& values() const { return _values; }
    const SwapListMenuPtr& songList() const { return _list; }

private:
    void close();

    std::shared_ptr<rt::TextField> _title;
    std::vector<std::shared_ptr<rt::TextField>> _values;
    SwapListMenuPtr _list;
    std::vector<BitmapSequenceItemPtr> _rows;
    std::function<void()> _closeCallback;
    bool _open = false;
    rt::Connection _stageClick;
};

}  // namespace zandrel
