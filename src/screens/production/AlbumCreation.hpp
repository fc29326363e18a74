#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BadWords.hpp"
#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "screens/misc/PopUpButton.hpp"

namespace zandrel {

class ConfirmLayer;
class CoverLayer;
class SongsLayer;

// The three-page wizard in which the player presses an album: the cover,
// then eight songs that are on no album yet, then a last look and Release,
// which stores the album and takes its price from the cash.
class AlbumCreation : public rt::Container {
public:
    using Json = nlohmann::ordered_json;

    static constexpr struct {
        const char *back, *next, *publish, *titlecont, *badwords, *n8songs, *proceed;
    } TEXT{.back = "vtStr042", .next = "vtStr328", .publish = "vtStr578", .titlecont = "vtStr166",
           .badwords = "vtStr505", .n8songs = "vtStr563", .proceed = "vtStr383"};

    static constexpr struct {
        const char *back, *next, *publish;
    } NAME{.back = "albumBack", .next = "albumNext", .publish = "albumPublish"};

    static constexpr int MAX_TITLE = 30;  // characters

    enum Page { COVER = 0, SONGS = 1, CONFIRM = 2 };

    // The cover pictures and border squares are the screen's, shared; they must outlive the wizard.
    AlbumCreation(const std::vector<BitmapSequenceItemPtr>& coverBitSeq,
                  const std::vector<BitmapSequenceItemPtr>& borderBitSeq);
    ~AlbumCreation() override;

    // Opens on the first page with every choice at its default; `onClose`
    // runs once, when the wizard has left the screen.
    void show(rt::Container& parent, std::function<void()> onClose);
    void remove();

    // What Next on the first page says of a title: the notice's id, or "" when it passes.
    std::string titleRefusal(const std::string& title) const;
    // The album record Release stores, from the current choices.
    Json albumRecord() const;

    bool isOpen() const { return _parent != nullptr; }
    int currentPage() const { return _currentLayer; }
    bool inputEnabled() const { return _inputOn; }
    const std::shared_ptr<CoverLayer>& coverLayer() const { return _coverLayer; }
    const std::shared_ptr<SongsLayer>& songsLayer() const { return _songsLayer; }
    const std::shared_ptr<ConfirmLayer>& confirmLayer() const { return _confirmLayer; }
    const PopUpButtonPtr& backButton() const { return _back; }
    const PopUpButtonPtr& nextButton() const { return _next; }
    const PopUpButtonPtr& publishButton() const { return _publish; }

private:
    enum Tag { BACK = 1, NEXT, PUBLISH };

    void onButton(int tag);
    void onBackClick();
    void onNextClick();
    void onPublishClick();
    void publishAlbum();
    // The page's first failing check, as its notice's id; "" when all pass.
    std::string pageRefusal() const;
    void fillConfirmLayer();
    // Slides the wizard out and the page `to` in (-1: out, then closes).
    void changePage(int to, bool forward);
    void setInput(bool on);
    void notice(const char* id);
    void hide();
    rt::Container& layer(int page) const;

    rt::Container* _parent = nullptr;
    std::function<void()> _closeCallback;
    const std::vector<BitmapSequenceItemPtr>& _coverBitSeq;
    const std::vector<BitmapSequenceItemPtr>& _borderBitSeq;
    std::vector<BitmapSequenceItemPtr> _listItemBitSeq;
    PopUpButtonPtr _back;
    PopUpButtonPtr _next;
    PopUpButtonPtr _publish;
    std::shared_ptr<CoverLayer> _coverLayer;
    std::shared_ptr<SongsLayer> _songsLayer;
    std::shared_ptr<ConfirmLayer> _confirmLayer;
    std::shared_ptr<rt::Container> _pageHolder;
    int _currentLayer = COVER;
    bool _inputOn = false;
    BadWords _badWords;
};

}  // namespace zandrel
