// Upload from the studio list: the question, the answer of the game server,
// and the published flag, which only an accepted song changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../map/ReportServerEnvironment.hpp"
#include "../map/MapFixture.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "server/ServerReply.hpp"
#include "sounds/SoundReference.hpp"

using zandrel::Localization;
using zandrel::PlayerData;
using zandrel::PopUpHandler;
using zandrel::ServerInterface;
using zandrel::SongSelectionScreen;
using zandrel::testing::ReportServer;

namespace {

// Nothing in this file assigns it: it is handed to the environment below, and the upload test uses
// it to queue canned replies.
ReportServer* server = nullptr;

// Registered while globals are initialised, so before any test runs. Googletest takes ownership of
// the environment, so it must not be deleted here; the variable exists only to make the call
// happen.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(
    new ReportServerEnvironment({{"kim", "pw-kim", "Kim", "Lee"}}, server));

class SongUploadTest : public MapFixture {
protected:
    // The screen goes before the base fixture is torn down. The list is null when a test has
    // already dropped it.
    void TearDown() override {
        if (list) list->remove();
        list.reset();
        MapFixture::TearDown();
    }
    // Presses only once the pop-up has had its growing time, then waits out the shrinking, each
    // with 0.05 seconds to spare, so that the caller meets a settled screen.
    void answer(const zandrel::PopUpButtonPtr& button) {
        run(PopUpHandler::GROW_SECONDS + 0.05);
        pressAt(*button);
        run(PopUpHandler::SHRINK_SECONDS + 0.05);
    }
    // Opens a new list and selects the song by pressing its row. With no such row nothing is
    // pressed, and the caller's check of the selection has to catch it.
    void openStudio(int song) {
        PlayerData::instance().isTutorialFirstTime(SongSelectionScreen::TUTORIAL.key);
        list = std::make_shared<SongSelectionScreen>();
        list->init([] {}, nullptr);
        list->show(*screen);
        run(2.2);
        for (const auto& row : list->rows())
            if (row->id == song) pressAt(*row);
    }
    std::string text(const char* id) const { return Localization::getTranslation(id); }

    std::shared_ptr<SongSelectionScreen> list;
};

struct PublishCase {
    const char* name;
    std::optional<ReportServer::Canned> reply;  // none: the game server answers
    bool published;
    std::string message;  // "" for the parser's own words
};

TEST_F(SongUploadTest, OnlyAnAcceptedSongIsMarkedPublished) {
    // The order matters: the cases share one song and its flag is not reset between them, so the
    // accepted case must come last.
    const std::vector<PublishCase> cases = {
        {"refused", ReportServer::Canned{200, R"({"success":0,"msg":"Full."})"}, false,
         text(SongSelectionScreen::TEXT.pubFailure)},
        {"unreadable", ReportServer::Canned{200, R"({"success":1)"}, false, ""},
        {"server error", ReportServer::Canned{500, ""}, false, text(zandrel::SharedText::SERVER_TROUBLE)},
        {"no answer", ReportServer::Canned{404, ""}, false, text(zandrel::SharedText::NOT_CONNECTED)},
        {"accepted", std::nullopt, true, text(SongSelectionScreen::TEXT.pubSuccess)},
    };
    const auto& sounds = zandrel::SoundReference::instance().getSoundList();
    const auto loop = std::find_if(sounds.begin(), sounds.end(), [](const auto& s) { return s.instrumentID >= 0; });
    ASSERT_NE(loop, sounds.end());
    const int id = PlayerData::instance().availableSongIndex();
    // The smallest song that serves: one loop at time 0, saved as unpublished.
    ASSERT_TRUE(PlayerData::instance().saveSongData(
        {{"name", "Upload me"}, {"id", id}, {"published", false}, {"length", 4000}, {"array", {{{"id", loop->id}, {"st", 0}}}}}));
    logIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openStudio(id);
        ASSERT_EQ(list->selection(), id);
        ASSERT_TRUE(list->button(SongSelectionScreen::UPLOAD)->isActive());
        const bool before = PlayerData::instance().isSongPublished(id);
        // The reply has to be queued before the upload is pressed.
        if (c.reply) server->answerNext(*c.reply);
        pressAt(*list->button(SongSelectionScreen::UPLOAD));
        ASSERT_TRUE(PopUpHandler::instance().isOpen());
        EXPECT_EQ(PopUpHandler::instance().displayText()->text(), text(SongSelectionScreen::TEXT.publish));
        answer(PopUpHandler::instance().yesButton());
        const std::string waiting = text(SongSelectionScreen::TEXT.publishing);
        // The reply comes in its own time, and until then the pop-up shows the waiting text. Being
        // open is not enough; the text must have changed as well.
        ASSERT_TRUE(waitFor([&] {
            return PopUpHandler::instance().isOpen() && PopUpHandler::instance().displayText()->text() != waiting;
        }));
        const std::string shown = PopUpHandler::instance().displayText()->text();
        if (c.message.empty())
            EXPECT_FALSE(shown.empty());
        else
            EXPECT_EQ(shown, c.message);
        // A failed upload must leave the flag as it was, while an accepted one sets it whatever it
        // was before.
        EXPECT_EQ(PlayerData::instance().isSongPublished(id), c.published || before);
        EXPECT_FALSE(list->inputEnabled());
        answer(PopUpHandler::instance().okButton());
        EXPECT_TRUE(list->inputEnabled());
        EXPECT_TRUE(list->selection()) << "the list is not rebuilt";
        // Each case starts from a newly built screen.
        list->remove();
        list.reset();
    }
    // Published now: the question says so.
    openStudio(id);
    // The accepted case has set the flag, so the same button now asks a different question. It is
    // left unanswered.
    pressAt(*list->button(SongSelectionScreen::UPLOAD));
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), text(SongSelectionScreen::TEXT.already));
}

}  // namespace
