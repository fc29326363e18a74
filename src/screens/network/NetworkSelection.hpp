#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/event/Connection.hpp"

namespace rt {
class TextField;
}

namespace zandrel {

class PictureBitmap;

// One row of the published songs: the plate with the title, the author and
// upload lines and five stars. The texts are what the server sent, shown as
// written. A click chooses it (pressed plate, black texts) and reports it; a
// chosen row takes no clicks until untoggle brings it back to rest.
class NetworkSelection : public rt::Container {
public:
    using Callback = std::function<void(NetworkSelection&)>;

    static constexpr const char* LOC_CREATED = "vtStr115";
    static constexpr const char* LOC_UPLOADED = "vtStr531";
    static constexpr int STAR_COUNT = 5;

    NetworkSelection(BitmapSequenceItemPtr plate, BitmapSequenceItemPtr pressed, BitmapSequenceItemPtr litStar,
                     BitmapSequenceItemPtr unlitStar, double scale, Callback select);
    ~NetworkSelection() override;

    // title: shown as given (the caller translates what is its own id);
    // rating: stars lit, 0 to 5.
    void changeContent(const std::string& title, const std::string& author, int rating, const std::string& date,
                       int songId);
    void untoggle();
    void hide();
    void remove();

    bool isChosen() const { return _chosen; }
    int litStars() const;
    const std::shared_ptr<rt::TextField>& titleField() const { return _title; }
    const std::shared_ptr<rt::TextField>& authorField() const { return _author; }
    const std::shared_ptr<rt::TextField>& dateField() const { return _date; }

    int id = 0;
    std::string songName;  // the title exactly as received

private:
    void onClick();
    void showState();
    void fit(rt::TextField& field, double maxWidth) const;

    BitmapSequenceItemPtr _platePicture, _pressedPicture, _lit, _unlit;
    double _scale;
    double _left = 0, _top = 0, _width = 0, _starsX = 0;
    Callback _select;
    std::shared_ptr<PictureBitmap> _plate;
    std::shared_ptr<rt::TextField> _title, _author, _date;
    std::array<std::shared_ptr<PictureBitmap>, STAR_COUNT> _stars;
    rt::Connection _click;
    bool _chosen = false;
};

using NetworkSelectionPtr = std::shared_ptr<NetworkSelection>;

}  // namespace zandrel
