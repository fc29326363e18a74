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

    static constexpr const char* LOC_BACK = "vtStr042";
    static constexpr const char* LOC_NEXT = "vtStr328";
    static constexpr const char* LOC_PUBLISH = "vtStr578";
    static constexpr const char* LOC_TITLECONT = "vtStr166";
    static constexpr const char* LOC_BADWORDS = "vtStr505";
    static constexpr const char* LOC_8SONGS = "vtStr563";
    static constexpr const char* LOC_NOMONEY = "vtStr556";
    static constexpr const char* LOC_PROCEED = "vtStr383";
    static constexpr const char* LOC_COST = "vtStr102";
    // The title field's caption: a title that only repeats it is no title.
    static constexpr const char* LOC_ENTERHERE = "vtStr169";
    // Said when the profile could not store the album.
    static constexpr const char* LOC_FAILED = "vtStr030";

    static constexpr const char* NAME_BACK = "albumBack";
    static constexpr const char* NAME_NEXT = "albumNext";
    static constexpr const char* NAME_PUBLISH = "albumPublish";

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
