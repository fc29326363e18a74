/*
 * Runs the menu panel from opening to closing and carries out what its buttons ask. A transfer
 * switches the menu off, asks for confirmation and sends the request; the static functions sort
 * the reply into a message or an offer, and the menu comes back on when the pop-up that ends the
 * exchange is answered. Pop-ups and replies hold the menu weakly, so a shared_ptr must own it, and
 * the transfer steps also test _parent, which show sets and remove clears.
 */
#include "screens/map/MapMenuPopUp.hpp"

#include <regex>

#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/TextButton.hpp"
#include "screens/start/StartScreen.hpp"
#include "server/ServerInterface.hpp"
#include "server/ServerReply.hpp"

namespace zandrel {

// The offset includes the daylight saving time in force at that moment, which is why it is asked
// per moment: a zone one hour ahead of UTC gives 3600 in winter and, with summer time, 7200 in
// summer.
long MapMenuPopUp::localUtcOffset(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local.tm_gmtoff;
}

// Finds the fields, checks them against the calendar, turns them into a UTC moment and formats
// that moment plus the offset. With an offset of 3600, "2024-02-29 23:30:00" passes the leap year
// check and becomes "2024/3/1 0:30:0".
std::optional<std::string> MapMenuPopUp::convertDate(const std::string& text, const UtcOffset& offset) {
    // A date field is short; a longer text is refused before any search.
    if (text.size() > MAX_DATE_TEXT) return std::nullopt;
    static const std::regex pattern(R"((\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2}))");
    std::smatch m;
    if (!std::regex_search(text, m, pattern)) return std::nullopt;
    const int year = std::stoi(m[1]), month = std::stoi(m[2]), day = std::stoi(m[3]);
    const int hour = std::stoi(m[4]), minute = std::stoi(m[5]), second = std::stoi(m[6]);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before the day, because it indexes DAYS. The digits carry no sign,
    // so the time fields need only an upper limit; a leap second written as 60 is refused.
    if (month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > DAYS[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    // timegm reads the fields as UTC, where mktime would take them as local time. Once the offset
    // is added, gmtime_r splits the result, as localtime_r would apply the offset a second time.
    const std::time_t moment = timegm(&utc);
    // The calendar carries an overflow of the shifted time into days, months and years.
    const std::time_t shifted = moment + offset(moment);
    std::tm local{};
    gmtime_r(&shifted, &local);
    return std::to_string(local.tm_year + 1900) + "/" + std::to_string(local.tm_mon + 1) + "/" +
           std::to_string(local.tm_mday) + " " + std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min) +
           ":" + std::to_string(local.tm_sec);
}

const char* MapMenuPopUp::uploadMessage(unsigned status, const std::optional<std::string>& text) {
    const ReplyOutcome outcome = ServerReply::outcome(status, text);
    switch (outcome) {
        case ReplyOutcome::ACCEPTED: return TEXT.upsuccess;
        case ReplyOutcome::REFUSED:
        case ReplyOutcome::OTHER: return TEXT.upfailed;
        case ReplyOutcome::UNREADABLE: return SharedText::ERROR_OCCURRED;
        case ReplyOutcome::NO_ANSWER:
        case ReplyOutcome::TOO_LARGE:
        case ReplyOutcome::SERVER_ERROR: break;
    }
    return SharedText::noReply(outcome);
}

// Every early return sets message and leaves savedText and question empty, which is how
// onDownloaded tells a failure from an offer.
MapMenuPopUp::DownloadResult MapMenuPopUp::readDownload(unsigned status, const std::optional<std::string>& text,
                                                        const UtcOffset& offset) {
    DownloadResult result;
    const DownloadReply reply = ServerReply::readDownload(status, text);
    switch (reply.outcome) {
        case ReplyOutcome::ACCEPTED: break;
        case ReplyOutcome::REFUSED:
        case ReplyOutcome::OTHER: result.message = TEXT.notret; return result;
        case ReplyOutcome::UNREADABLE: result.message = SharedText::ERROR_OCCURRED; return result;
        case ReplyOutcome::NO_ANSWER:
        case ReplyOutcome::TOO_LARGE:
        case ReplyOutcome::SERVER_ERROR: result.message = SharedText::noReply(reply.outcome); return result;
    }
    const auto date = convertDate(reply.modifyDate, offset);
    if (!date) {
        result.message = SharedText::ERROR_OCCURRED;
        return result;
    }
    result.savedText.reserve(reply.localDataStr.size());
    // Each backslash followed by an n becomes one line feed, so the four characters a, backslash,
    // n, b give three. A backslash before another character or at the very end is copied as it is;
    // the length test keeps the look ahead inside the text.
    for (size_t i = 0; i < reply.localDataStr.size(); ++i) {
        if (reply.localDataStr[i] == '\\' && i + 1 < reply.localDataStr.size() && reply.localDataStr[i + 1] == 'n') {
            result.savedText += '\n';
            ++i;
        } else {
            result.savedText += reply.localDataStr[i];
        }
    }
    // Joined here, so that the user name from the server is never taken for a text id.
    result.question = Localization::getTranslation(TEXT.retsuccess) + " " + reply.username + " (" + *date + "). " +
                      Localization::getTranslation(TEXT.overwrite);
    return result;
}

MapMenuPopUp::MapMenuPopUp() {
    const double sf = GlobalUtil::instance().scaleFactor;
    auto render = [sf](const char* art) {
        return BitmapSequenceConverter::artPicture(art, sf, sf);
    };
    _panel = ScreenLayout::centredPanel("mapMenu", ART.back).main;
    const rt::Rect b = _panel->children().front()->getBounds(_panel.get());

    const auto frames =
        BitmapSequenceConverter::artFrames(ART.button, sf, sf);
    const auto up = frames.at(0), down = frames.size() > 1 ? frames[1] : frames[0];
    auto handler = [this](Button& button) { onButton(button.tag); };
    const double middle = b.y + b.height / 2;
    auto button = [&](Tag tag) {
        // UPLOAD has tag 1 and entry 0, so the enum and the table must keep the same order. Below,
        // tag - DOWNLOAD gives -1, 0 and 1: on a backing 400 high the buttons lie 100 above the
        // middle, on it and 100 below.
        const LabelledButton& spec = BUTTONS[tag - UPLOAD];
        auto made = std::make_shared<TextButton>(up, down, spec.text, handler, tag);
        made->name = spec.name;
        made->x = b.x + b.width / 2;
        // A quarter of the panel's height apart, Download on its middle.
        made->y = middle + (tag - DOWNLOAD) * b.height / 4;
        _panel->addChild(made);
        return made;
    };
    _upload = button(UPLOAD);
    _download = button(DOWNLOAD);
    _switch = button(SWITCH_USER);
    _close = std::make_shared<ClickableObject>(render(ART.close), [this](ClickableObject& o) { onButton(o.tag); },
                                               CLOSE);
    _close->name = "close";
    _close->x = b.x + b.width;
    _close->y = b.y;
    _panel->addChild(_close);
}

MapMenuPopUp::~MapMenuPopUp() = default;

// Keeps a plain pointer to the parent, which must live until remove drops it. The panel gets scale
// 0 before it joins the parent, so it is not seen at full size before it grows; the buttons are
// switched on without waiting for the tween.
void MapMenuPopUp::show(rt::Container& parent, std::function<void()> closeCallback) {
    const GlobalUtil& g = GlobalUtil::instance();
    _parent = &parent;
    _closeCallback = std::move(closeCallback);
    Overlay::show(parent, _panel);
    _panel->x = g.fullScreenWidth / 2.0;
    _panel->y = g.fullScreenHeight / 2.0;
    _panel->scaleX = _panel->scaleY = 0;
    parent.addChild(_panel);
    rt::Tween::to(_panel, OPEN_SECONDS, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}}, {.ease = rt::Ease::CubicOut});
    menuOn();
}

// The login is asked each time, so Upload and Download are left as they are for a player who is
// not logged in.
void MapMenuPopUp::menuOn() {
    if (!_panel) return;
    if (ServerInterface::instance().loggedIn()) {
        _upload->activate();
        _download->activate();
    }
    _switch->activate();
    _close->activate();
}

std::function<void()> MapMenuPopUp::turnOn() {
    return [self = weak_from_this()] {
        if (auto menu = self.lock()) menu->menuOn();
    };
}

void MapMenuPopUp::menuOff() {
    for (Button* button : {static_cast<Button*>(_upload.get()), static_cast<Button*>(_download.get()),
                           static_cast<Button*>(_switch.get())})
        button->deactivate();
    _close->deactivate();
}

void MapMenuPopUp::onButton(int tag) {
    switch (tag) {
        case UPLOAD: upload(); break;
        case DOWNLOAD: download(); break;
        case SWITCH_USER: switchUser(); break;
        case CLOSE: close(); break;
        default: break;
    }
}

void MapMenuPopUp::upload() {
    transfer(TEXT.uploadonline, "uploadData", TEXT.upprogress,
             [](Reply done) { ServerInterface::instance().uploadData(std::move(done)); }, &MapMenuPopUp::onUploaded);
}

void MapMenuPopUp::download() {
    transfer(TEXT.downloadlast, "downloadData", TEXT.downprogress,
             [](Reply done) { ServerInterface::instance().downloadData(std::move(done)); }, &MapMenuPopUp::onDownloaded);
}

// The menu stays off until an answer brings it back: a no does so through turnOn, a yes only
// through the pop-up that the reply member shows. event and progress are kept as plain pointers
// until the player answers, so they must point to lasting text, as the literals and TEXT entries
// do.
void MapMenuPopUp::transfer(const char* question, const char* event, const char* progress,
                            std::function<void(Reply)> send, ReplyMember reply) {
    menuOff();
    std::weak_ptr<MapMenuPopUp> self = weak_from_this();
    PopUpHandler::instance().showConfirmation(
        *_parent, question,
        [self, event, progress, send = std::move(send), reply] {
            auto menu = self.lock();
            if (!menu || !menu->_parent) return;
            rt::Analytics::event(USAGE_CATEGORY, event);
            PopUpHandler::instance().showMessageDisplay(*menu->_parent, progress);
            send([self, reply](unsigned status, const std::optional<std::string>& text) {
                if (auto m = self.lock()) (m.get()->*reply)(status, text);
            });
        },
        turnOn());
}

void MapMenuPopUp::onUploaded(unsigned status, const std::optional<std::string>& text) {
    if (!_parent) return;
    PopUpHandler::instance().showNotification(*_parent, uploadMessage(status, text), turnOn());
}

// The copy moves into the member before the question is shown, because overwrite imports it only
// after the player's yes, when the local result is gone. A no just switches the menu on.
void MapMenuPopUp::onDownloaded(unsigned status, const std::optional<std::string>& text) {
    if (!_parent) return;
    DownloadResult result = readDownload(status, text);
    if (result.message) {
        PopUpHandler::instance().showNotification(*_parent, result.message, turnOn());
        return;
    }
    std::weak_ptr<MapMenuPopUp> self = weak_from_this();
    _savedText = std::move(result.savedText);
    PopUpHandler::instance().showConfirmation(
        *_parent, result.question,
        [self] {
            if (auto menu = self.lock()) menu->overwrite();
        },
        turnOn());
}

// A failed import keeps the player on this map, with a message that tells a failed save from other
// trouble. After a successful one a new MapScreen is made, because cash, fame and locks are read
// while a map is being built.
void MapMenuPopUp::overwrite() {
    if (!_parent) return;
    if (!PlayerData::instance().importFromString(_savedText, false)) {
        PopUpHandler::instance().showNotification(
            *_parent, PlayerData::instance().saveFailed() ? SharedText::UNSAVED : SharedText::ERROR_OCCURRED, turnOn());
        return;
    }
    TransitionScreen::instance().loadNextScreen(std::make_shared<MapScreen>());
}

// Asks for no confirmation. The profile is submitted before the logout, since setLoggedIn(false)
// takes away the session code.
void MapMenuPopUp::switchUser() {
    rt::Analytics::event(USAGE_CATEGORY, "switchUser");
    ServerInterface& server = ServerInterface::instance();
    if (server.loggedIn()) server.submitProfileInfo();
    // Clears the session code with the flag, so that nothing later is signed with it.
    server.setLoggedIn(false);
    TransitionScreen::instance().loadNextScreen(std::make_shared<StartScreen>());
}

void MapMenuPopUp::close() {
    menuOff();
    Overlay::hide(_panel.get());
    std::weak_ptr<MapMenuPopUp> self = weak_from_this();
    rt::Tween::to(_panel, OPEN_SECONDS, {{rt::Prop::ScaleX, 0}, {rt::Prop::ScaleY, 0}},
                  {.ease = rt::Ease::CubicIn, .onComplete = [self] {
                       auto menu = self.lock();
                       if (!menu) return;
                       menu->_panel->removeFromParent();
                       // Taken out of the member before it runs, so that it runs once and may
                       // itself call show with a new callback without that one being cleared
                       // afterwards.
                       auto done = std::move(menu->_closeCallback);
                       menu->_closeCallback = nullptr;
                       if (done) done();
                   }});
}

// Drops the close callback without running it. With _parent null, a confirmation or server reply
// that still arrives stops at its first test.
void MapMenuPopUp::remove() {
    if (_upload) _upload->remove();
    if (_download) _download->remove();
    if (_switch) _switch->remove();
    if (_close) _close->remove();
    if (_panel) rt::Tween::teardown(*_panel);
    _closeCallback = nullptr;
    _parent = nullptr;
}

}  // namespace zandrel
