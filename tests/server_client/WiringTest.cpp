// The game's own client: the settings give its server and signature, the
// running application pumps its queue.
#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "runtime/app/App.hpp"
#include "GameSettings.hpp"

namespace zandrel::testing {
namespace {

// Only app.step drives this client: the test never calls net.pump(), so a reply that arrives
// proves that the application itself pumps the queue. Loopback supplies the server, its accounts
// and the profile.
TEST(GameClient, UsesTheSettingsAndIsPumpedByTheApplication) {
    Loopback net;
    auto loaded = zandrel::GameSettings::load();
    ASSERT_TRUE(loaded.settings) << loaded.error;
    zandrel::GameSettings settings = *loaded.settings;
    settings.serverUrl = net.baseUrl();
    settings.caFile = TestPki::get().caFile;
    settings.signSalt = TEST_SALT;
    settings.signSeparator = TEST_SEPARATOR;
    // The loaded settings are kept except for the server, CA file, salt and separator, and are
    // made current before the application and the client are first used here.
    zandrel::GameSettings::setCurrent(settings);

    auto clock = std::make_shared<rt::ManualClock>(0);
    rt::AppOptions options;
    options.headless = true;
    options.clock = clock;
    rt::App app(options);

    ServerInterface& client = ServerInterface::instance();
    EXPECT_EQ(&client, &ServerInterface::instance());
    auto frames = [&] { app.step(16); };

    Outcome login;
    client.login("tester", "secret-1", login.callback());
    ASSERT_TRUE(pumpUntil(frames, [&] { return login.calls > 0; }));
    auto reply = ServerReply::readLogin(login.status, login.text);
    ASSERT_EQ(reply.outcome, ReplyOutcome::ACCEPTED);
    client.setLoggedIn(true);
    // The session code from the login reply is handed over before the upload, which is made as the
    // logged-in user.
    client.setKey(reply.sessionCode);

    // Signed with the settings' salt and separator, which the server shares.
    client.setProfile(&net.profile);
    Outcome upload;
    client.uploadData(upload.callback());
    ASSERT_TRUE(pumpUntil(frames, [&] { return upload.calls > 0; }));
    EXPECT_TRUE(ServerReply::accepted(upload.status, upload.text)) << upload.text.value_or("");
    // The client is a singleton and outlives net, which owns the profile, so the pointer is
    // cleared before net is destroyed.
    client.setProfile(nullptr);
}

}  // namespace
}  // namespace zandrel::testing
