#pragma once

#include <string>
#include <vector>

#include "../achievements/ReportServer.hpp"
#include "../map/MapFixture.hpp"

// The test program's loopback server, its accounts "kim" and "lou", and the
// songs kim has published on it (the same for every test).
namespace network {

zandrel::testing::ReportServer& server();
// The titles, oldest first; the newest list shows them the other way round.
const std::vector<std::string>& publishedTitles();
constexpr int PAGE_SIZE = 10;

}  // namespace network

// A logged-in player ("lou") on a headless stage, with kim's songs published.
class NetworkFixture : public MapFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    void logInAs(const std::string& user, const std::string& password);
    void click(const rt::DisplayObject& o);
    // Lets a pop-up grow, taps its OK and lets it shrink.
    void confirm();
    std::string text(const char* id) const { return zandrel::Localization::getTranslation(id); }
};
