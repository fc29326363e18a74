#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/display/Container.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/SharedText.hpp"

namespace zandrel {

class ClickableObject;
class TextButton;
class Button;

// The map's menu: upload the progress to the game server, download the last
// uploaded copy in place of the progress on this device, or go back to the
// title as another user. Upload and download need an online login.
class MapMenuPopUp : public std::enable_shared_from_this<MapMenuPopUp> {
public:
    enum Tag { UPLOAD = 1, DOWNLOAD, SWITCH_USER, CLOSE };
    // The menu's buttons top to bottom, by tag from UPLOAD.
    static constexpr LabelledButton BUTTONS[] = {
        {"upload", "vtStr528"}, {"download", "vtStr138"}, {"switchUser", "vtStr493"}};

    static constexpr struct {
        const char *uploadonline, *upprogress, *upsuccess, *upfailed, *downloadlast, *downprogress, *retsuccess;
        const char *overwrite, *notret;
    } TEXT{.uploadonline = "vtStr530", .upprogress = "vtStr532", .upsuccess = "vtStr570", .upfailed = "vtStr183",
           .downloadlast = "vtStr139", .downprogress = "vtStr141", .retsuccess = "vtStr486",
           .overwrite = "vtStr382", .notret = "vtStr104"};

    static constexpr struct {
        const char *back, *button, *close;
    } ART{.back = "MapMenuBack", .button = "MapMenuButtonBack",  // frame 1 at rest, frame 2 pressed
          .close = "CandyStoreSelectionExit"};
    static constexpr double OPEN_SECONDS = 0.5;
    static constexpr const char* USAGE_CATEGORY = "mapScreen";

    // What a download reply leads to: a message, or the saved copy with the
    // question whether it replaces the progress here.
    struct DownloadResult {
        const char* message = nullptr;  // set when there is nothing to offer
        std::string savedText;          // line feeds restored
        std::string question;           // the overwrite confirmation, translated
    };

    // The device's offset from UTC, in seconds, at a moment.
    using UtcOffset = std::function<long(std::time_t)>;
    static long localUtcOffset(std::time_t moment);

    // The message an upload reply leads to.
    static const char* uploadMessage(unsigned status, const std::optional<std::string>& text);
    static DownloadResult readDownload(unsigned status, const std::optional<std::string>& text,
                                       const UtcOffset& offset = localUtcOffset);
    // The longest text convertDate reads.
    static constexpr std::size_t MAX_DATE_TEXT = 64;
    // The first "YYYY-MM-DD hh:mm:ss" in the text, a time in UTC, as local
    // time "Y/M/D h:m:s" without leading zeros; none without the pattern,
    // when it is no real moment, or when the text is longer than MAX_DATE_TEXT.
    static std::optional<std::string> convertDate(const std::string& text, const UtcOffset& offset = localUtcOffset);

    // Builds the panel and its buttons, all inactive.
    MapMenuPopUp();
    ~MapMenuPopUp();
    MapMenuPopUp(const MapMenuPopUp&) = delete;
    MapMenuPopUp& operator=(const MapMenuPopUp&) = delete;

    // Dims the parent and grows the panel on it; closeCallback runs once when the player closes it.
    void show(rt::Container& parent, std::function<void()> closeCallback);
    void remove();

    const std::shared_ptr<rt::Container>& panel() const { return _panel; }
    const std::shared_ptr<TextButton>& uploadButton() const { return _upload; }
    const std::shared_ptr<TextButton>& downloadButton() const { return _download; }
    const std::shared_ptr<TextButton>& switchButton() const { return _switch; }
    const std::shared_ptr<ClickableObject>& closeButton() const { return _close; }

private:
    void onButton(int tag);
    void menuOn();
    void menuOff();
    // menuOn for a pop-up's answer; nothing once the menu is gone.
    std::function<void()> turnOn();
    using Reply = std::function<void(unsigned status, const std::optional<std::string>& text)>;
    using ReplyMember = void (MapMenuPopUp::*)(unsigned status, const std::optional<std::string>& text);
    void upload();
    void download();
    // Asks `question`; on yes logs `event`, shows `progress` and has `send`
    // ask the server, whose reply goes to `reply` while the menu is there.
    void transfer(const char* question, const char* event, const char* progress, std::function<void(Reply)> send,
                  ReplyMember reply);
    void onUploaded(unsigned status, const std::optional<std::string>& text);
    void onDownloaded(unsigned status, const std::optional<std::string>& text);
    void overwrite();
    void switchUser();
    void close();

    std::shared_ptr<rt::Container> _panel;
    std::shared_ptr<TextButton> _upload;
    std::shared_ptr<TextButton> _download;
    std::shared_ptr<TextButton> _switch;
    std::shared_ptr<ClickableObject> _close;
    rt::Container* _parent = nullptr;
    std::function<void()> _closeCallback;
    std::string _savedText;
};

}  // namespace zandrel
