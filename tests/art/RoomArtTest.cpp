// The art of the bank, the headquarters room, its status board and its
// trophy cabinet, as the screens read it: every drawing renders, the
// trophies give one picture per achievement, and the pictures that the code
// stands on a line are registered at their bottom edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "achievements/AchievementReference.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/BitmapData.hpp"
#include "screens/bank/MoneyTransferPopUp.hpp"

using zandrel::BitmapSequenceConverter;
using zandrel::BitmapSequenceItemPtr;

namespace {

BitmapSequenceItemPtr render(const std::string& art) {
    return BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*rt::ArtLibrary::load(art));
}

bool samePixels(const rt::BitmapData& a, const rt::BitmapData& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.pixels(), a.pixels() + a.width() * a.height(), b.pixels());
}

TEST(RoomArt, EveryDrawingRenders) {
    for (const char* art :
         {"BankBackground", "BankBorder", "BankDepositButton", "BankWithdrawButton", "BankDepositBack", "BankPopUpExit",
          "BankDepositOkButton", "HQBack", "HQTrophyRack", "HQDesk", "HQRefrigirator", "HQCouch", "HQTrunk", "GoToStore",
          "HQMonitor", "HQMonitorExit", "AchievementsBack", "AchieveItemBack", "AchieveItemExitBack", "TrophyLocked"}) {
        SCOPED_TRACE(art);
        const auto item = render(art);
        ASSERT_TRUE(item);
        EXPECT_GT(item->bitmapData->width(), 0);
        EXPECT_GT(item->bitmapData->height(), 0);
    }
}

TEST(RoomArt, OneDistinctTrophyForEachAchievement) {
    const auto frames = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*rt::ArtLibrary::load("Trophies"));
    const auto& achievements = zandrel::AchievementReference::instance().achievementList();
    ASSERT_EQ(frames.size(), achievements.size()) << "no frame missing or empty, none to spare";
    for (const auto& a : achievements) {
        ASSERT_GE(a.frameNumber, 1);
        ASSERT_LE(static_cast<size_t>(a.frameNumber), frames.size());
    }
    const auto locked = render("TrophyLocked");
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_FALSE(samePixels(*frames[i]->bitmapData, *locked->bitmapData));
        for (size_t j = i + 1; j < frames.size(); ++j)
            EXPECT_FALSE(samePixels(*frames[i]->bitmapData, *frames[j]->bitmapData)) << "same as frame " << j + 1;
    }
}

// Trophies stand on the cabinet's shelves and above a card's name line; the
// status board stands on the screen's bottom edge: their registration points
// lie at their bottom edge (a soft shadow may reach a few units below).
TEST(RoomArt, StandingPicturesAreRegisteredAtTheirFoot) {
    std::vector<std::pair<std::string, BitmapSequenceItemPtr>> items = {{"TrophyLocked", render("TrophyLocked")},
                                                                        {"HQMonitor", render("HQMonitor")}};
    const auto frames = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*rt::ArtLibrary::load("Trophies"));
    for (size_t i = 0; i < frames.size(); ++i) items.emplace_back("Trophies frame " + std::to_string(i + 1), frames[i]);
    for (const auto& [what, item] : items) {
        SCOPED_TRACE(what);
        const int below = item->bitmapData->height() - item->yOrigin;
        EXPECT_GE(below, 0);
        EXPECT_LE(below, 6);
        EXPECT_NEAR(item->xOrigin, item->bitmapData->width() / 2.0, 0.1 * item->bitmapData->width()) << "centred";
    }
}

// The amount pop-up's OK button stands at its fixed offset from the back's
// centre; the whole button, corners and edges, lies over the card's paper,
// not over its frame or outside it.
TEST(RoomArt, TheAmountPopUpsOkButtonStandsOnItsPaper) {
    const auto back = render("BankDepositBack");
    const auto button = render(zandrel::MoneyTransferPopUp::OK_BUTTON.art);
    ASSERT_TRUE(back && button);
    const uint32_t paper = 0xF7F3E9;
    const auto& ok = zandrel::MoneyTransferPopUp::OK_BUTTON;
    const int left = static_cast<int>(back->xOrigin + ok.x - button->xOrigin);
    const int top = static_cast<int>(back->yOrigin + ok.y - button->yOrigin);
    const int w = button->bitmapData->width(), h = button->bitmapData->height();
    for (const auto& [fx, fy] : std::vector<std::pair<double, double>>{
             {0, 0}, {0.5, 0}, {1, 0}, {0, 0.5}, {1, 0.5}, {0, 1}, {0.5, 1}, {1, 1}}) {
        const int x = left + static_cast<int>(fx * (w - 1)), y = top + static_cast<int>(fy * (h - 1));
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        ASSERT_GE(x, 0);
        ASSERT_GE(y, 0);
        ASSERT_LT(x, back->bitmapData->width());
        ASSERT_LT(y, back->bitmapData->height());
        const uint32_t under = back->bitmapData->getPixel32(x, y);
        int most = 0;
        for (int shift : {0, 8, 16})
            most = std::max(most, std::abs(static_cast<int>((under >> shift) & 0xFF) - static_cast<int>((paper >> shift) & 0xFF)));
        EXPECT_LE(most, 8) << std::hex << under;
    }
}

}  // namespace
