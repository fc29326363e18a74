/*
 * Starts one report server for the whole test program and puts every test into the same state:
 * kim's songs published, lou logged in. The first SetUp that gets through logs in as kim, saves
 * each title as a song, publishes it and waits for the answer; later ones skip this because of a
 * flag that outlives the fixtures. Each SetUp then switches profile and session to lou. Server
 * answers come through callbacks, so the code waits for them frame by frame.
 */
#include "NetworkFixture.hpp"

#include <algorithm>

#include "../map/ReportServerEnvironment.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "sounds/SoundReference.hpp"

using zandrel::PlayerData;
using zandrel::ServerInterface;

namespace network {

namespace {

zandrel::testing::ReportServer* slot = nullptr;
// Registered during static initialisation, so GoogleTest sets it up before the first test;
// GoogleTest owns the object and deletes it.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(
    new ReportServerEnvironment({{"kim", "pw-kim", "Kim", "Lee"}, {"lou", "pw-lou", "Lou", "Ray"}}, slot));
bool published = false;

}  // namespace

zandrel::testing::ReportServer& server() { return *slot; }

const std::vector<std::string>& publishedTitles() {
    // Two pages and three songs; titles in several scripts, one that looks like a text id.
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> t;
        // With a PAGE_SIZE of 10 this gives 23 titles, "Song 1" to "Song 23"; the lines below
        // replace "Song 3" to "Song 6".
        for (int i = 1; i <= 2 * PAGE_SIZE + 3; ++i) t.push_back("Song " + std::to_string(i));
        t[2] = "\xe1\x9e\x85\xe1\x9f\x86\xe1\x9e\x9a\xe1\x9f\x80\xe1\x9e\x84";  // Khmer
        t[3] = "\xe0\xb9\x80\xe0\xb8\x9e\xe0\xb8\xa5\xe0\xb8\x87";              // Thai
        t[4] = "\xeb\x85\xb8\xeb\x9e\x98";                                      // Korean
        t[5] = "vtStr151";
        return t;
    }();
    return titles;
}

}  // namespace network

void NetworkFixture::SetUp() {
    MapFixture::SetUp();
    if (!network::published) {
        logInAs("kim", "pw-kim");
        const auto& sounds = zandrel::SoundReference::instance().getSoundList();
        // The song needs one entry in its array, so the first sound with an instrumentID of 0 or
        // more is used.
        const auto loop = std::find_if(sounds.begin(), sounds.end(), [](const auto& s) { return s.instrumentID >= 0; });
        ASSERT_NE(loop, sounds.end());
        PlayerData& kim = PlayerData::instance();
        for (const auto& title : network::publishedTitles()) {
            const int id = kim.availableSongIndex();
            ASSERT_TRUE(kim.saveSongData({{"name", title}, {"id", id}, {"published", false}, {"length", 4000},
                                          {"array", {{{"id", loop->id}, {"st", 0}}}}}));
            bool done = false;
            bool accepted = false;
            // The callback writes to locals of this pass, so the wait below has to come before the
            // pass ends.
            ServerInterface::instance().publishSong(id, [&](unsigned status, const std::optional<std::string>& t) {
                done = true;
                accepted = zandrel::ServerReply::accepted(status, t);
            });
            ASSERT_TRUE(waitFor([&] { return done; }));
            ASSERT_TRUE(accepted);
        }
        // Set after the last title is accepted; a failed ASSERT above returns first, and the next
        // test then publishes anew.
        network::published = true;
    }
    // The profile is switched first, so that setProfile gets lou's data before the login goes out.
    PlayerData::instance().init("lou");
    ServerInterface::instance().setProfile(&PlayerData::instance().serverProfile());
    logInAs("lou", "pw-lou");
}

void NetworkFixture::TearDown() {
    MapFixture::TearDown();
}

void NetworkFixture::logInAs(const std::string& user, const std::string& password) {
    bool answered = false;
    zandrel::LoginReply reply;
    ServerInterface::instance().login(user, password, [&](unsigned status, const std::optional<std::string>& t) {
        answered = true;
        reply = zandrel::ServerReply::readLogin(status, t);
    });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    ASSERT_EQ(reply.outcome, zandrel::ReplyOutcome::ACCEPTED);
    // Reached after an accepted reply only, so a refused login leaves the earlier session state as
    // it was.
    ServerInterface::instance().setLoggedIn(true);
    ServerInterface::instance().setKey(reply.sessionCode);
}

void NetworkFixture::click(const rt::DisplayObject& o) {
    // Measured once, so press and release hit the same point even if the object moves in between.
    // The frame after each lets the stage handle it.
    const rt::Rect b = o.getBounds(nullptr);
    input().pointerDown(b.x + b.width / 2, b.y + b.height / 2);
    frames(1);
    input().pointerUp(b.x + b.width / 2, b.y + b.height / 2);
    frames(1);
}

void NetworkFixture::confirm() {
    // The extra 0.05 seconds carries each wait past the end of its animation, so OK is tapped at
    // full size.
    run(zandrel::PopUpHandler::GROW_SECONDS + 0.05);
    click(*zandrel::PopUpHandler::instance().okButton());
    run(zandrel::Overlay::FADE_SECONDS + 0.05);
}
