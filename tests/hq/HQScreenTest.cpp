// The headquarters room: its inventories, the status board and the trophy
// cabinet, driven by taps on a headless screen.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "../stores/StoreScreenFixture.hpp"
#include "achievements/AchievementReference.hpp"
#include "lprintf.hpp"
#include "player/UserRecords.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/art/Clip.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/Tutorial.hpp"
#include "screens/hq/AchievementDisplay.hpp"
#include "screens/hq/AchievementMenu.hpp"
#include "screens/hq/HQAchievements.hpp"
#include "screens/hq/HQScreen.hpp"
#include "screens/hq/HQStatus.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/misc/RankingDisplay.hpp"
#include "screens/stores/ItemCountPopUp.hpp"
#include "screens/stores/ItemDisplay.hpp"
#include "screens/stores/ItemMenu.hpp"
#include "screens/stores/StoreWindow.hpp"

using zandrel::HQScreen;
using zandrel::HQStatus;
using zandrel::ItemMenu;
using zandrel::Localization;
using zandrel::PopUpHandler;

namespace {

// Drives the headquarters room by taps and compares what it shows with what the profile and the
// stored copy hold. A screen test prepares the profile, calls enter(), taps a piece of furniture
// and works through the trunk, fridge, status board or trophy cabinet that opens. The helpers pair
// a click with run(), so the screen has reacted before the next check. The language, the pop-up
// handler and the overlay are shared by the whole process, so tests that change them or go round
// in a loop put them back. Preparation comes before enter() because the cabinet, for one, fixes
// its pictures when it is built.
class HQTest : public ScreenTest<HQScreen> {
protected:
    // Clicks by tag, not by position. A tag that no piece carries clicks nothing and reports
    // nothing here; the failure shows in the checks that follow.
    void tapFurniture(int tag) {
        for (const auto& piece : store->furniture())
            if (piece->tag == tag) click(*piece);
        run(1);
    }
    // The window's tile of an entry, and its label.
    std::string label(const zandrel::StoreWindow& window, int id) const {
        // Looks only at the first shownTiles() tiles, since the window may hold more than it
        // currently shows. Without a match the marker text comes back, so a comparison fails with
        // a readable message.
        for (int i = 0; i < window.shownTiles(); ++i)
            if (window.tiles()[static_cast<size_t>(i)]->tag == id)
                return window.tiles()[static_cast<size_t>(i)]->nameText()->text();
        return "<no tile>";
    }
    // The window's tile must be showing: an id without a shown tile opens no card, and
    // currentCard() is then not the card the caller wants.
    void openCard(zandrel::StoreWindow& window, int id) {
        for (int i = 0; i < window.shownTiles(); ++i)
            if (window.tiles()[static_cast<size_t>(i)]->tag == id) click(*window.tiles()[static_cast<size_t>(i)]);
        run(1);
    }
    // The fridge's card of an entry opened and its Sell pressed: the amount picker is up.
    void sellFromFridge(int id) {
        // Leaves the picker at its starting amount, so the caller still has to press moreButton()
        // before OK does anything.
        tapFurniture(HQScreen::FRIDGE);
        openCard(*store->fridge(), id);
        click(*store->fridgeMenu()->currentCard()->optionButton(ItemMenu::SELL));
        run(1);
    }
    // ASSERT_TRUE leaves only this helper when no pop-up is open. The calling test is marked as
    // failed but runs on with its next line.
    void answer(const zandrel::PopUpButtonPtr& button) {
        ASSERT_TRUE(PopUpHandler::instance().isOpen());
        click(*button);
        run(1);
    }
    // Each card's picture by id, to see that the pictures follow their entries.
    static std::map<int, zandrel::BitmapSequenceItemPtr> pictures(const ItemMenu& menu) {
        // Keyed by id because a sale takes an entry out of the list, after which the same index
        // can mean another entry.
        std::map<int, zandrel::BitmapSequenceItemPtr> out;
        for (const auto& e : menu.entries()) out[e.id] = e.bitSeqItem;
        return out;
    }

};

// Translated anew at each call, so the text follows the language set at that moment.
std::string equipped() { return Localization::getTranslation(HQScreen::TEXT.equipped); }

TEST_F(HQTest, ANewProfileShowsSixEquippedInstrumentsWithoutButtonsAndAnEmptyFridge) {
    enter();
    tapFurniture(HQScreen::TRUNK);
    auto& trunk = *store->trunk();
    ASSERT_EQ(trunk.shownTiles(), 6);
    // One starting model per slot, in steps of ten: slot 4 holds id 40 here, and reads 41 once
    // that model is equipped in the sale test below.
    for (int id : {0, 10, 20, 30, 40, 50}) {
        EXPECT_EQ(label(trunk, id), equipped()) << id;
    }
    for (const auto& e : store->trunkMenu()->entries()) EXPECT_TRUE(e.options.empty()) << e.id;
    // Being on display is tested through the parent: the button hangs under the root while the
    // trunk is open and has no parent otherwise.
    EXPECT_EQ(store->goToStore()->parent(), store->root().get()) << "the store button shows with the trunk";
    click(*trunk.closeButton());
    run(1);
    EXPECT_EQ(store->goToStore()->parent(), nullptr) << "and leaves with it";
    EXPECT_TRUE(store->roomEnabled());

    // With nothing in the fridge the tap brings up a notice in place of the window, and the room
    // must answer again once OK is pressed.
    tapFurniture(HQScreen::FRIDGE);
    ASSERT_TRUE(PopUpHandler::instance().isOpen());
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), Localization::getTranslation(HQScreen::TEXT.fridge));
    EXPECT_EQ(store->goToStore()->parent(), nullptr) << "never with the fridge";
    answer(PopUpHandler::instance().okButton());
    EXPECT_TRUE(store->roomEnabled());
    // Taken after both openings. The searches look for each event on its own, so their order is
    // not part of the check.
    const auto sent = events();
    EXPECT_NE(std::find(sent.begin(), sent.end(), Event("hqScreen", "openFridge", "")), sent.end()) << "also when empty";
    EXPECT_NE(std::find(sent.begin(), sent.end(), Event("hqScreen", "openInstruments", "")), sent.end());
}

TEST_F(HQTest, TheStoreButtonAsksFirstAndNoKeepsTheTrunkOpen) {
    enter();
    tapFurniture(HQScreen::TRUNK);
    click(*store->goToStore());
    run(1);
    ASSERT_TRUE(PopUpHandler::instance().isOpen());
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), Localization::getTranslation(HQScreen::TEXT.musicStore));
    // The button is off while the question stands. Answering No must turn it on again and leave
    // the trunk as it was.
    EXPECT_FALSE(store->goToStore()->isActive()) << "while the question is open";
    answer(PopUpHandler::instance().noButton());
    EXPECT_TRUE(store->goToStore()->isActive());
    EXPECT_TRUE(store->trunk()->isOpen());
}

TEST_F(HQTest, EquippingMovesTheLabelAndTheFormerModelSellsForHalf) {
    profile().setCash(2000);
    ASSERT_TRUE(profile().buyInstrument(41, 300));
    ASSERT_TRUE(profile().buyInstrument(42, 500));
    // Read after both purchases, so the 300 and 500 paid do not enter the later comparison with
    // cash + 50.
    const int64_t cash = profile().cash();
    enter();
    tapFurniture(HQScreen::TRUNK);
    // Taken before anything is equipped or sold; the pictures left after the sale are held against
    // this snapshot.
    const auto before = pictures(*store->trunkMenu());
    openCard(*store->trunk(), 41);
    auto card = store->trunkMenu()->currentCard();
    ASSERT_EQ(card->id(), 41);
    click(*card->optionButton(ItemMenu::EQUIP));
    run(1.5);
    EXPECT_EQ(profile().getEquippedInstrument(4), 41);
    EXPECT_EQ(label(*store->trunk(), 41), equipped());
    // Index 4 is the entry of id 40, as only 0, 10, 20 and 30 stand before it. Having lost its
    // slot to 41, it shows its own name again.
    EXPECT_EQ(label(*store->trunk(), 40), Localization::getTranslation(store->trunkMenu()->entries()[4].name));

    // Id 40 can be sold only now: an equipped instrument has no buttons, so 41 had to take the
    // slot first.
    openCard(*store->trunk(), 40);
    click(*store->trunkMenu()->currentCard()->optionButton(ItemMenu::SELL));
    run(1);
    ASSERT_TRUE(PopUpHandler::instance().isOpen());
    // Kept before the sale, because the sale removes this entry and index 4 then belongs to
    // another one. The notice after the sale still needs the old name.
    const std::string name = Localization::getTranslation(store->trunkMenu()->entries()[4].name);
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(),
              zandrel::lprintf(HQScreen::TEXT.sureSell, {{"item", "\n" + name + "\n"}, {"price", "$50"}}));
    answer(PopUpHandler::instance().yesButton());
    EXPECT_EQ(profile().cash(), cash + 50);
    EXPECT_FALSE(profile().isInstrumentObtained(40));
    // The stored copy must equal the profile in memory, which shows that the sale was written out
    // and not just applied.
    EXPECT_EQ(stored(), profile().exportToString());
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(),
              zandrel::lprintf(HQScreen::TEXT.haveSold, {{"item", "\n" + name}}));
    answer(PopUpHandler::instance().okButton());
    // The pictures still belong to their entries, index for index.
    ASSERT_EQ(store->instrumentPictures().size(), profile().obtainedInstruments().size());
    // The sold id is no longer in the menu, so only the remaining entries are compared. at()
    // throws for an id that was not there before the sale.
    for (const auto& [id, picture] : pictures(*store->trunkMenu())) EXPECT_EQ(picture, before.at(id)) << id;
    // Six starting instruments and two bought make eight; one sold leaves seven.
    EXPECT_EQ(store->trunk()->shownTiles(), 7);
}

TEST_F(HQTest, SellingConsumablesThroughThePicker) {
    struct Case {
        const char* what;
        int owned;
        int sold;
        int64_t gain;
        int tilesAfter;
    };
    // Item 9 brings 12 apiece, so three bring 36 in both cases. Selling three of five keeps its
    // tile beside item 12's, which makes two; selling three of three removes it and leaves one.
    const Case cases[] = {
        {"three of five of item 9", 5, 3, 36, 2},
        {"all three of item 9", 3, 3, 36, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases run in one test, so the items and cash of the first must be cleared before
        // the second.
        profile().resetData();
        profile().obtainItem(9, c.owned);
        // A second item keeps the fridge from becoming empty when item 9 sells out, and gives the
        // picture check and the last card something to look at.
        profile().obtainItem(12, 1);
        const int64_t cash = profile().cash();
        enter();
        tapFurniture(HQScreen::FRIDGE);
        // The steps of sellFromFridge() are written out here because the pictures must be taken
        // between opening the fridge and selling.
        const auto before = pictures(*store->fridgeMenu());
        openCard(*store->fridge(), 9);
        click(*store->fridgeMenu()->currentCard()->optionButton(ItemMenu::SELL));
        run(1);
        auto& picker = *store->picker();
        EXPECT_FALSE(picker.okButton()->isActive()) << "OK from one on";
        // The picker begins at zero, so the number of presses is the amount sold.
        for (int i = 0; i < c.sold; ++i) click(*picker.moreButton());
        EXPECT_EQ(picker.count(), c.sold);
        click(*picker.okButton());
        run(1);
        EXPECT_EQ(profile().cash(), cash + c.gain);
        EXPECT_EQ(profile().getItemCountById(9), c.owned - c.sold);
        EXPECT_EQ(store->fridge()->shownTiles(), c.tilesAfter);
        // The pictures run parallel to the obtained items: an item that sells out must take its
        // picture with it, while one that is merely reduced keeps it.
        ASSERT_EQ(store->itemPictures().size(), profile().obtainedItems().size());
        for (const auto& [id, picture] : pictures(*store->fridgeMenu())) EXPECT_EQ(picture, before.at(id)) << id;
        // English: the notice tells the count and the item.
        ASSERT_TRUE(PopUpHandler::instance().isOpen());
        EXPECT_EQ(PopUpHandler::instance().displayText()->text(),
                  zandrel::lprintf(HQScreen::TEXT.haveSold,
                                   {{"item", std::to_string(c.sold) + " " + Localization::getTranslation("vtStr213")}}));
        answer(PopUpHandler::instance().okButton());
        // The next card shows the raised cash.
        openCard(*store->fridge(), 12);
        // Searches within the text, as the field may show more than the bare number.
        EXPECT_NE(store->fridgeMenu()->moneyText()->text().find(Localization::numberFormat(cash + c.gain)),
                  std::string::npos);
        // The screen goes first, then the pop-up handler and each overlay level still open. The
        // last two outlive the screen, so anything left up would still be there when the next case
        // enters.
        store->remove();
        store.reset();
        PopUpHandler::removeIfBuilt();
        while (zandrel::Overlay::openLevels() > 0) zandrel::Overlay::hide();
        run(1);
    }
}

// A sale refused at the ceiling, or one the store cannot write, is explained;
// nothing moves and the card comes back.
TEST_F(HQTest, RefusedSalesAreExplainedAndMoveNothing) {
    struct Case {
        const char* what;
        int64_t cash;
        bool storeRefuses;
        const char* notice;
    };
    // One item 9 brings 12, but the first case leaves room for only 5 below MONEY_MAX, so even a
    // single sale goes past the ceiling. In the second case the cash is harmless and the store's
    // refusal to write is what stops the sale.
    const Case cases[] = {
        {"past the ceiling", zandrel::ProfileRecord::MONEY_MAX - 5, false, zandrel::SharedText::PAST_CEILING},
        {"not stored", 100, true, zandrel::SharedText::UNSAVED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile().resetData();
        profile().obtainItem(9, 5);
        profile().setCash(c.cash);
        enter();
        sellFromFridge(9);
        click(*store->picker()->moreButton());
        // The whole record is copied just before OK, so the comparison afterwards covers every
        // field in it and not only cash and item count.
        const zandrel::ProfileRecord before = profile().record();
        // Refusal covers just the press of OK and the reaction to it. The preparation before it is
        // stored normally, and writing works again before the checks and the next case.
        ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(c.storeRefuses));
        click(*store->picker()->okButton());
        run(1);
        ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
        ASSERT_TRUE(PopUpHandler::instance().isOpen());
        EXPECT_EQ(PopUpHandler::instance().displayText()->text(), Localization::getTranslation(c.notice));
        EXPECT_EQ(profile().record(), before);
        answer(PopUpHandler::instance().okButton());
        EXPECT_TRUE(store->fridgeMenu()->inputEnabled()) << "the card comes back";
        EXPECT_EQ(stored(), profile().exportToString()) << "the store as memory";
        // The same clearing up as in the picker test, so that the next case enters with no pop-up
        // or overlay left.
        store->remove();
        store.reset();
        PopUpHandler::removeIfBuilt();
        while (zandrel::Overlay::openLevels() > 0) zandrel::Overlay::hide();
        run(1);
    }
}

// In English the OK of the notice follows the sale. Without a notice there is no such press, so
// the sale itself has to close the carousel and let the window take taps again.
TEST_F(HQTest, OutsideEnglishAConsumableSaleShowsNoNoticeAndTheWindowAnswersAgain) {
    profile().obtainItem(9, 2);
    Localization::setLanguage(Localization::KR);
    enter();
    sellFromFridge(9);
    // One of two is sold, so item 9 keeps its tile and its card can be opened again at the end.
    click(*store->picker()->moreButton());
    click(*store->picker()->okButton());
    run(1);
    EXPECT_FALSE(PopUpHandler::instance().isOpen());
    EXPECT_EQ(profile().getItemCountById(9), 1);
    EXPECT_EQ(store->fridgeMenu()->carousel()->parent(), nullptr) << "the carousel has closed";
    // The window takes taps again: the card opens.
    openCard(*store->fridge(), 9);
    EXPECT_EQ(store->fridgeMenu()->carousel()->parent(), store->root().get());
    // The language holds for the whole process, and later tests expect English. The checks above
    // are EXPECTs, so a failing one still lets the test reach this line.
    Localization::setLanguage(Localization::EN);
}

TEST_F(HQTest, EquippedConsumablesOfferRemoveAndAnotherOfTheCategoryTakesTheSlot) {
    profile().obtainItem(0, 2);
    profile().obtainItem(1, 2);
    // Equipped before entering, so the fridge has to show the state it finds and not one brought
    // about by a tap.
    ASSERT_TRUE(profile().equipItem(0));
    enter();
    tapFurniture(HQScreen::FRIDGE);
    auto& fridge = *store->fridge();
    EXPECT_EQ(label(fridge, 0), equipped());
    // An equipped item offers Remove alone and cannot be sold. The comparison with a vector also
    // fixes the order of the buttons, Sell before Equip on the next line.
    EXPECT_EQ(store->fridgeMenu()->entries()[0].options, std::vector<int>{ItemMenu::REMOVE});
    EXPECT_EQ(store->fridgeMenu()->entries()[1].options, (std::vector<int>{ItemMenu::SELL, ItemMenu::EQUIP}));
    openCard(fridge, 1);
    click(*store->fridgeMenu()->currentCard()->optionButton(ItemMenu::EQUIP));
    run(1.5);
    // The argument is the category, not an item id: items 0 and 1 share category 0, so equipping 1
    // pushes 0 out of the slot.
    EXPECT_EQ(profile().getEquippedItem(0), 1);
    EXPECT_EQ(label(fridge, 1), equipped());
    EXPECT_EQ(store->fridgeMenu()->entries()[0].options, (std::vector<int>{ItemMenu::SELL, ItemMenu::EQUIP}));
    openCard(fridge, 1);
    click(*store->fridgeMenu()->currentCard()->optionButton(ItemMenu::REMOVE));
    run(1.5);
    // -1 stands for an empty slot; 0 would be a valid item id.
    EXPECT_EQ(profile().getEquippedItem(0), -1);
    EXPECT_EQ(label(fridge, 1), Localization::getTranslation(store->fridgeMenu()->entries()[1].name));
    EXPECT_EQ(stored(), profile().exportToString());
}

// --- The status board ---

std::map<std::string, std::string> rowTexts() {
    std::map<std::string, std::string> out;
    for (const auto& row : HQStatus::rows()) {
        std::string text;
        // Each piece goes through getTranslation, so a row can mix text ids with literal parts
        // such as a player's name.
        for (const auto& piece : row.text.pieces()) text += Localization::getTranslation(piece);
        out[row.name] = text;
    }
    return out;
}

// Needs no screen, as fameFigure is static.
TEST(FameFigure, CutToTwoDecimalsWithoutTrailingZeros) {
    struct Case {
        double fame;
        const char* shown;
    };
    // The last two cases tell cutting from rounding: 0.3599 gives 0.35 and not 0.36, and 3.999
    // gives 3.99 and not 4. As a double, 0.35 lies slightly below its written value and must still
    // not drop to 0.34.
    for (const Case c : {Case{0, "0"}, Case{0.35, "0.35"}, Case{2.5, "2.5"}, Case{5, "5"}, Case{0.3599, "0.35"},
                         Case{3.999, "3.99"}}) {
        EXPECT_EQ(HQStatus::fameFigure(c.fame), c.shown) << c.fame;
    }
}

TEST_F(HQTest, TheBoardShowsWhoPlaysAndTheBandsFigures) {
    const auto t = [](const char* id) { return Localization::getTranslation(id); };
    struct Case {
        const char* what;
        const char* user;  // null: guest play
        bool record;
        std::string fullName;
        std::string band;
    };
    // The two rows have different sources. The band row follows the login name, while the full
    // name needs a user record on this device and falls back to the guest text without one, as for
    // "mori".
    const Case cases[] = {
        {"guest play", nullptr, false, t(HQStatus::TEXT.full) + " " + t(HQStatus::TEXT.playguest),
         t(HQStatus::TEXT.band) + " " + t(HQStatus::TEXT.playguest)},
        {"logged in online here", "lena", true, t(HQStatus::TEXT.full) + " Lena Vorn", t(HQStatus::TEXT.band) + " lena"},
        {"no record on this device", "mori", false, t(HQStatus::TEXT.full) + " " + t(HQStatus::TEXT.playguest),
         t(HQStatus::TEXT.band) + " mori"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.record) {
            ASSERT_TRUE(zandrel::UserRecords::addUserInfo(c.user, "pw", "Lena", "Vorn"));
        }
        if (c.user)
            profile().init(c.user);
        else
            profile().initGuest();
        // Read again after each login, since the rows describe the profile at the time of the
        // call.
        const auto rows = rowTexts();
        EXPECT_EQ(rows.at("fullName"), c.fullName);
        EXPECT_EQ(rows.at("band"), c.band);
    }
    profile().init("kim");
    profile().setCash(1234);
    // Moves 234 of the 1234 into savings, which leaves the 1000 that the cash field shows further
    // down.
    profile().depositCash(234);
    profile().setFame(3.5);
    profile().levelUpInstrument(4);
    // Ten steps bring slot 5 to level 10, slot 4 has had one, and slot 0 none, so the three rows
    // checked below show three different level texts.
    for (int i = 0; i < 10; ++i) profile().levelUpInstrument(5);
    const auto rows = rowTexts();
    EXPECT_EQ(rows.at("day"), zandrel::lprintf(HQStatus::TEXT.day, {{"day", 1}}));
    EXPECT_EQ(rows.at("savings"), t(HQStatus::TEXT.bankmoney) + " $234");
    EXPECT_EQ(rows.at("fame"), t(HQStatus::TEXT.fame) + " 3.5");
    EXPECT_EQ(rows.at("level0"), " - " + t("vtStr054"));
    EXPECT_EQ(rows.at("level4"), " - " + t("vtStr337"));
    EXPECT_EQ(rows.at("level5"), " - " + t("vtStr274")) << "level 10";
    for (size_t i = 0; i < HQStatus::MEMBERS.size(); ++i)
        EXPECT_EQ(rows.at("member" + std::to_string(i)), t(HQStatus::MEMBERS[i]));

    // On the screen: the cash is read at each opening, the stars run up to the fame.
    enter();
    tapFurniture(HQScreen::DESK);
    auto& board = *store->status();
    EXPECT_EQ(board.cashField()->text(), Localization::numberFormat(1000));
    // The stars need time to run up, whereas the cash stands there as soon as the board is open.
    run(2.5);
    EXPECT_DOUBLE_EQ(board.stars()->currentValue, 3.5);
    // Stars count from 0: at a fame of 3.5, stars 0 to 2 are full and star 3 is half lit.
    EXPECT_DOUBLE_EQ(board.stars()->litFraction(3), 0.5);
    EXPECT_NEAR(board.panel()->y, screen->stage()->stageHeight(), 1) << "standing on the bottom edge";
    click(*board.closeButton());
    run(1);
    EXPECT_EQ(board.panel()->parent(), nullptr);
    EXPECT_TRUE(store->roomEnabled());
    // Changed while the board is closed. The same board must show the new sum when it opens again,
    // which a figure read once at building would not.
    profile().setCash(2000);
    tapFurniture(HQScreen::DESK);
    EXPECT_EQ(board.cashField()->text(), Localization::numberFormat(2000));
}

TEST_F(HQTest, TheBoardsRowsLineUpAtTheirLeftEndAndTheCashFigureFollowsItsLabel) {
    // The rows that begin at the board's left margin begin at one x, whatever spaces a
    // row's text ends with (the cash label's " $ ", the levels' heading), in every language.
    const double sf = zandrel::GlobalUtil::instance().scaleFactor;
    const auto place = rt::ArtLibrary::load(HQStatus::ART.monitor)->childPlacement("glare");
    ASSERT_TRUE(place);
    // The placement comes in the art's own units, so it is multiplied by the scale factor to match
    // bounds measured on the panel.
    const rt::Rect glare{place->bounds.x * sf, place->bounds.y * sf, place->bounds.width * sf, place->bounds.height * sf};
    for (const std::string& language : Localization::languages()) {
        Localization::setLanguage(language);
        SCOPED_TRACE(language);
        // Built anew after each change of language, so its texts are laid out in that language.
        // The callback does nothing because no screen stands behind this board.
        HQStatus board([] {});
        const auto& panel = *board.panel();
        // Measures a named piece in the panel's coordinates. A missing piece is reported and gives
        // an empty rectangle, so the loop goes on without touching a null pointer.
        const auto ink = [&](const std::string& name) {
            const auto piece = panel.childByName(name);
            EXPECT_TRUE(piece) << name;
            return piece ? piece->getBounds(&panel) : rt::Rect{};
        };
        const double left = ink("fullName").x;
        for (const char* name : {"band", "cashLabel", "savings", "fame", "levels"}) EXPECT_NEAR(ink(name).x, left, 0.5) << name;
        const rt::Rect figure = board.cashField()->getBounds(&panel);
        EXPECT_NEAR(figure.x, ink("cashLabel").right() + 5 * sf, 0.5);
        // The glare along the screen's top runs above the first rows, not through their letters.
        for (const char* name : {"fullName", "day"}) EXPECT_TRUE(ink(name).intersected(glare).isEmpty()) << name;
        // The figure reads on one line with its label: its baseline where the label and the
        // figure laid out as one line would have it.
        const auto label = std::dynamic_pointer_cast<zandrel::TextDisplay>(panel.childByName("cashLabel"));
        ASSERT_TRUE(label);
        // A line that is not put on the board, holding label and figure together, serves as the
        // measure for where their common baseline belongs.
        auto line = zandrel::TextDisplay::getTLFTextField(30 * sf, 0, rt::AutoSize::Left, false, 0, 0);
        line->setText(label->text() + board.cashField()->text());
        const auto& field = *board.cashField();
        // The label's y is the middle of its line. With y 100, a line height of 40 and a baseline
        // 30 below the top, the line starts at 80 and the figure's baseline must lie at 110.
        EXPECT_NEAR(field.y + field.baseline(), label->y - line->height() / 2 + line->baseline(), 0.5);
        board.remove();
    }
    Localization::setLanguage(Localization::EN);
}

// --- The trophy cabinet ---

TEST_F(HQTest, EveryAchievementsNameHasClearPaperAroundItOnItsCard) {
    // The name stands between the trophy's pedestal and the description's panel, both
    // drawn on the card's back: over the name's ink and 6 units around it the back shows
    // only its light paper (or the spot's light on it), in every language.
    const double sf = zandrel::GlobalUtil::instance().scaleFactor;
    const auto back = zandrel::BitmapSequenceConverter::artPicture("AchieveItemBack", sf, sf);
    ASSERT_TRUE(back);
    zandrel::AchievementDisplay card(back);
    const auto& bitmap = *back->bitmapData;
    const double margin = 6 * sf;
    for (const std::string& language : Localization::languages()) {
        Localization::setLanguage(language);
        for (const auto& a : zandrel::AchievementReference::instance().achievementList()) {
            // No picture is passed, since only the texts are measured. One card serves for every
            // name and language.
            card.changeContent(nullptr, a.name, a.description, a.id);
            const auto& name = *card.nameText();
            // These bounds are in the field's own units, before its scale, so the lines below
            // multiply them by scaleX and scaleY.
            const rt::Rect ink = name.textBounds();
            SCOPED_TRACE(language + ": " + name.text());
            // From card to bitmap pixels: with an origin of 100, a name at -40, ink starting at 5,
            // scale 0.8 and margin 6, the area begins at 100 - 40 + 4 - 6 = 58.
            const int x0 = static_cast<int>(back->xOrigin + name.x + ink.x * name.scaleX - margin);
            const int x1 = static_cast<int>(back->xOrigin + name.x + ink.right() * name.scaleX + margin);
            const int y0 = static_cast<int>(back->yOrigin + name.y + ink.y * name.scaleY - margin);
            const int y1 = static_cast<int>(back->yOrigin + name.y + ink.bottom() * name.scaleY + margin);
            int dark = 0;
            // The area is clipped to the bitmap, so parts of the margin outside it are not
            // counted.
            for (int y = std::max(0, y0); y <= y1 && y < bitmap.height(); ++y)
                for (int x = std::max(0, x0); x <= x1 && x < bitmap.width(); ++x) {
                    const uint32_t c = bitmap.getPixel32(x, y);
                    // Only red and green are looked at. The description panel's 0xEDE4F7 counts as
                    // dark because its red, 0xED, is below 0xF5; its blue, 0xF7, is too close to
                    // white to tell.
                    if (((c >> 16) & 0xFF) < 0xF5 || ((c >> 8) & 0xFF) < 0xF0) ++dark;
                }
            EXPECT_EQ(dark, 0) << "pixels of pedestal or panel within " << margin << " px of the name";
            // The description's lines lie on its panel, whose colour is under each line's ends.
            const auto& text = *card.descriptionText();
            const rt::Rect lines = text.textBounds();
            // Two samples in the middle column: 0 takes the top row of the text and 1 the last,
            // where height - 1 keeps the point inside the bounds.
            for (const double fy : {0.0, 1.0}) {
                const int y = static_cast<int>(back->yOrigin + text.y + lines.y + fy * (lines.height - 1));
                const int x = static_cast<int>(back->xOrigin + text.x + lines.x + lines.width / 2);
                // Stops before getPixel32 is asked for a point outside the bitmap.
                ASSERT_TRUE(y >= 0 && y < bitmap.height() && x >= 0 && x < bitmap.width());
                EXPECT_EQ(bitmap.getPixel32(x, y) & 0xFFFFFF, 0xEDE4F7u) << "the description's " << (fy ? "bottom" : "top");
            }
        }
    }
    Localization::setLanguage(Localization::EN);
}

TEST_F(HQTest, TrophiesWonShowTheirOwnPictureAndTheRestTheLock) {
    profile().obtainAchievement(1);
    profile().obtainAchievement(7);
    profile().obtainAchievement(15);
    enter();
    profile().obtainAchievement(2);  // after the build: locked during this visit
    auto& cabinet = *store->achievements();
    const auto& list = zandrel::AchievementReference::instance().achievementList();
    ASSERT_EQ(cabinet.tiles().size(), 15u);
    ASSERT_EQ(cabinet.trophyPictures().size(), 15u);
    for (const auto& a : list) {
        const bool won = a.id == 1 || a.id == 7 || a.id == 15;
        // Frame numbers count from 1 and the pictures from 0, hence the subtraction. Trophy 2 was
        // won after entering and is expected to show the lock.
        EXPECT_EQ(cabinet.pictureOf(a.id), won ? cabinet.trophyPictures()[static_cast<size_t>(a.frameNumber - 1)]
                                               : cabinet.lockedPicture())
            << a.id;
    }
    tapFurniture(HQScreen::TROPHY_RACK);
    run(0.5);
    EXPECT_TRUE(cabinet.exitButton()->isActive());
    // The cards: each the tile's picture, the name and the description; wrapping at both ends.
    click(*cabinet.tiles()[14]);
    run(1);
    auto& menu = *cabinet.menu();
    auto card = menu.currentAchievement();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->id(), 15);
    EXPECT_EQ(card->nameText()->text(), Localization::getTranslation(list[14].name));
    EXPECT_EQ(card->descriptionText()->text(), Localization::getTranslation(list[14].description));
    // The name has to fit the width set aside for it; the tiny allowance absorbs floating-point
    // error from scaling.
    EXPECT_LE(card->nameText()->width(), card->targetWidth() + 1e-6);
    // Left moves on to the next id and right goes back: from 15 left wraps to 1, then right twice
    // gives 15 and 14, so the wrap is tried in both directions.
    menu.switchLeft();
    run(1);
    EXPECT_EQ(menu.currentAchievement()->id(), 1) << "after 15 comes 1";
    EXPECT_EQ(menu.entries()[0].bitSeqItem, cabinet.trophyPictures()[0]);
    menu.switchRight();
    run(1);
    menu.switchRight();
    run(1);
    EXPECT_EQ(menu.currentAchievement()->id(), 14);
    EXPECT_EQ(menu.entries()[1].bitSeqItem, cabinet.lockedPicture()) << "won after the build";
    click(*menu.carousel()->childByName(ItemMenu::NAME_CLOSE));
    run(1);
    // While a card is open the cabinet's children take no taps. Closing the card must give them
    // back, or the exit button pressed next would not react.
    EXPECT_TRUE(cabinet.panel()->pointerChildren) << "the cabinet answers again";
    click(*cabinet.exitButton());
    run(1);
    EXPECT_EQ(cabinet.panel()->parent(), nullptr);
    EXPECT_TRUE(store->roomEnabled());
}

}  // namespace
