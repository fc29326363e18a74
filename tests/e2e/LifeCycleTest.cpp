/*
 * Sends the app to the background and back and checks what that leaves behind: the session records
 * in the analytics file and the number of requests waiting for the server. Each test has a harness
 * name, and so a data directory, of its own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Harness.hpp"
#include "runtime/app/Settings.hpp"
#include "server/RequestHandler.hpp"
#include "server/ServerInterface.hpp"

using zandrel::e2e::Harness;

namespace {

// Returns the kinds in the order they were written. A file that can't be opened gives an empty
// list.
std::vector<std::string> analyticsKinds() {
    std::ifstream in(rt::Settings::current().dataDir + "/analytics.jsonl");
    std::vector<std::string> kinds;
    for (std::string line; std::getline(in, line);) kinds.push_back(nlohmann::json::parse(line).at("kind"));
    return kinds;
}

}  // namespace

TEST(LifeCycle, BackgroundEndsTheSessionAndForegroundStartsANewOne) {
    Harness h({.name = "lifecycle"});
    ASSERT_TRUE(h.waitForSwitch());
    h.app().enterBackground();
    h.app().enterBackground();  // only one of the two events is watched at a time
    h.app().enterForeground();
    h.app().enterForeground();
    // Four events leave three records, as each repeated event adds nothing.
    EXPECT_EQ(analyticsKinds(), (std::vector<std::string>{"sessionStart", "sessionEnd", "sessionStart"}));
}

TEST(LifeCycle, BackgroundWhileTheCircleClosesIsHarmless) {
    Harness h({.name = "lifecycle-closing"});
    h.step(300);
    h.app().enterBackground();
    h.app().enterForeground();
    EXPECT_TRUE(h.waitForSwitch());
}

TEST(LifeCycle, OnlyALoggedInPlayersSummaryIsSentWhenTheGameGoesToTheBackground) {
    Harness h({.name = "lifecycle-summary"});
    ASSERT_TRUE(h.waitForSwitch());
    auto& server = zandrel::ServerInterface::instance();
    auto& queue = zandrel::RequestHandler::instance();
    // The queue is a singleton, so the test compares with this count instead of zero.
    size_t before = queue.pendingCount();
    server.setLoggedIn(false);
    h.app().enterBackground();
    EXPECT_EQ(queue.pendingCount(), before) << "nobody is logged in: nothing is sent";
    h.app().enterForeground();
    server.setLoggedIn(true);
    server.setKey("session");
    h.app().enterBackground();
    EXPECT_EQ(queue.pendingCount(), before + 1);
    // Logs out again because the server interface outlives this test.
    server.setLoggedIn(false);
    h.app().enterForeground();
}
