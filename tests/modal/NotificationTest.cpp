#include "screens/Notification.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ModalFixture.hpp"
#include "quorvengine/LanguageSelector.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/text/TextField.hpp"

using zandrel::Notification;

namespace {

class NotificationTest : public ModalFixture {
protected:
    double m() const { return 10 * sf(); }
    // The text stands half the violet band (3.5 units) right of the plate's margin.
    double inset() const { return 13.5 * sf(); }
    double restX() const { return W() / 2 + inset(); }
    const rt::TextField* text() const { return Notification::noticeText().get(); }
    // Steps 10 ms frames for `ms` milliseconds.
    void ms(int64_t n) {
        for (int64_t t = 0; t < n; t += 10) app->step(10);
    }
    bool onStage() const { return text() && text()->parent() == &app->stage(); }
};

struct CountCase {
    const char* name;
    std::string text;
    size_t characters;  // code points, spaces and line breaks included
};

}  // namespace

TEST_F(NotificationTest, StaysATenthOfASecondPerCharacter) {
    // Thai and Khmer vowel signs and subscripts are characters of their own;
    // counting bytes would keep these three times as long.
    const CountCase cases[] = {
        {"English, 40 characters", std::string(40, 'a'), 40},
        {"Thai", "สวัสดีครับ", 10},
        {"Khmer", "សួស្ដី", 6},
        {"Korean with a line break", "안녕\n하세요", 6},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Notification::characterCount(c.text), c.characters);
        Notification::addNotification(c.text);
        ASSERT_TRUE(onStage());
        EXPECT_EQ(text()->x, W() + inset()) << "starts just off the right edge";
        ms(500);
        EXPECT_EQ(text()->x, restX()) << "slid in after 0.5 s";
        int64_t stay = static_cast<int64_t>(c.characters) * 100;
        ms(stay - 10);
        EXPECT_EQ(text()->x, restX()) << "still resting just before its time is up";
        ms(20);
        EXPECT_GT(text()->x, restX()) << "leaving once its time is up";
        ms(490);
        EXPECT_FALSE(Notification::isProcessing());
        EXPECT_FALSE(onStage());
    }
}

TEST_F(NotificationTest, ToastsFollowOneAnotherInOrder) {
    Notification::addNotification("first");
    Notification::addNotification("second");
    Notification::addNotification("third");
    ASSERT_EQ(text()->text(), "first");
    EXPECT_EQ(Notification::queueLength(), 2u);
    // "first" has 5 characters and is gone at 1500 ms; this stops at 1490 and the next step at
    // 1510. "second" has 6 and takes 1600, so "third" starts at 3100.
    ms(500 + 500 + 500 - 10);
    EXPECT_EQ(text()->text(), "first") << "the second waits until the first has slid out";
    ms(20);
    EXPECT_EQ(text()->text(), "second");
    ms(500 + 600 + 500);
    EXPECT_EQ(text()->text(), "third");
    EXPECT_TRUE(Notification::isProcessing());
    ms(500 + 500 + 500);
    EXPECT_FALSE(Notification::isProcessing()) << "busy until the third has left";
    EXPECT_EQ(Notification::queueLength(), 0u);
}

TEST_F(NotificationTest, SequencesAreTranslatedAndJoinedAtOnce) {
    Notification::addNotification({"vtStr339", " ", "$100", "\n", "vtStr554"});
    EXPECT_EQ(text()->text(), "OK $100\nYes");
    Notification::addNotification("vtStr334");
    zandrel::Localization::setLanguage(zandrel::Localization::KR);
    // The joined text has 11 characters, the line break counted, hence 1100 ms of rest; 10 more
    // let the queued toast appear.
    ms(500 + 1100 + 500 + 10);
    EXPECT_EQ(text()->text(), "No") << "translated when added, not when shown";
}

TEST_F(NotificationTest, BackingSpansTheTopRightBelowTheTopBar) {
    Notification::addNotification("A toast long enough to take two lines of the text field at the top right");
    ms(500);
    const auto& back = Notification::noticeBack();
    ASSERT_TRUE(back);
    // The hubs' top bar is 68 units of a 960-unit width high.
    const double bar = 68 * W() / 960;
    EXPECT_EQ(back->x, W() / 2);
    EXPECT_NEAR(back->y, bar + m(), 1e-9);
    rt::Rect b = back->getBounds(nullptr);
    EXPECT_NEAR(b.right(), W() - m(), 1e-6);
    // Three margins add up below the bar: one above the backing, one between its top edge and the
    // text, and one under the text.
    EXPECT_NEAR(b.bottom(), bar + 3 * m() + text()->height(), 1e-6);
    EXPECT_GT(text()->numLines(), 1);
    EXPECT_NEAR(text()->y, bar + 2 * m(), 1e-9);
    EXPECT_NEAR(text()->alpha, 1, 1e-9);
    // Above everything: a screen added before stays below.
    EXPECT_EQ(stage().childIndex(text()), stage().numChildren() - 1);
    EXPECT_EQ(stage().childIndex(back.get()), stage().numChildren() - 2);
}

TEST_F(NotificationTest, RemoveTakesTheToastDownAndTheNextShowsAtOnce) {
    Notification::addNotification("gone");    // 4 characters: leaves 0.4 s after sliding in
    Notification::addNotification("waiting");
    ms(600);
    Notification::remove();
    EXPECT_FALSE(onStage());
    EXPECT_FALSE(Notification::isProcessing());
    EXPECT_EQ(Notification::queueLength(), 1u) << "waiting toasts stay";

    Notification::addNotification("fresh toast");  // 11 characters
    ASSERT_TRUE(onStage());
    EXPECT_EQ(text()->text(), "fresh toast");
    // The old toast's leaving was due 0.3 s from here: it must not cut this one short.
    ms(500 + 1100 - 10);
    EXPECT_EQ(text()->x, restX());
    // Goes past 2100 ms, when the fresh toast has left. It was shown ahead of the older queued
    // one, which only now gets its turn.
    ms(20 + 500);
    EXPECT_EQ(text()->text(), "waiting");
}

TEST_F(NotificationTest, AChangeOfLanguageDropsTheToast) {
    Notification::addNotification("hello");
    auto selector = std::make_shared<zandrel::LanguageSelector>();
    stage().addChild(selector);
    tap(5, 5);
    EXPECT_NE(zandrel::Localization::LANGUAGE(), zandrel::Localization::EN);
    EXPECT_FALSE(onStage());
    EXPECT_FALSE(Notification::noticeText()) << "made again in the new font";
    selector->remove();
}

class NotificationLargeTest : public NotificationTest {
protected:
    int screenWidth() const override { return 1024; }
    int screenHeight() const override { return 768; }
};

TEST_F(NotificationLargeTest, MarginsFollowTheScale) {
    ASSERT_DOUBLE_EQ(sf(), 1024.0 / 960);
    Notification::addNotification("scaled");
    ms(500);
    EXPECT_DOUBLE_EQ(text()->x, 512 + 13.5 * sf());
    EXPECT_DOUBLE_EQ(text()->fieldWidth(), 512 - 30 * sf());
    EXPECT_DOUBLE_EQ(text()->fontSize(), 20 * sf());
}

TEST_F(NotificationTest, AHoldTakesTheToastDownAndItComesBackInFullAtItsPlaceBeforeTheRest) {
    bool holding = false;
    Notification::setHold([&] { return holding; });
    Notification::addNotification("first toast");  // 11 characters
    Notification::addNotification("second");
    ms(800);  // resting, 0.3 s of its 1.1 s gone
    holding = true;
    ms(200);
    EXPECT_FALSE(onStage()) << "taken down while held";
    EXPECT_TRUE(Notification::isProcessing());
    EXPECT_EQ(Notification::queueLength(), 2u);
    Notification::addNotification("third");
    ms(2000);
    EXPECT_FALSE(onStage()) << "nothing shows while held";

    // Released: the first comes in again, at a place a screen gave, and stays its whole time.
    Notification::setPlace(Notification::Place{W() * 0.7, 100});
    holding = false;
    ms(200);
    ASSERT_TRUE(onStage());
    EXPECT_EQ(text()->text(), "first toast");
    ms(500);
    EXPECT_NEAR(text()->x, W() * 0.7 + inset(), 1e-9);
    EXPECT_NEAR(Notification::noticeBack()->getBounds(nullptr).right(), W() - m(), 1e-6);
    EXPECT_NEAR(text()->y, 100 + m(), 1e-9);
    ms(800);
    EXPECT_NEAR(text()->x, W() * 0.7 + inset(), 1e-9) << "its 1.1 s start again, not the 0.8 s it had left";
    ms(1000);
    EXPECT_EQ(text()->text(), "second");
    ms(4000);
    EXPECT_FALSE(Notification::isProcessing()) << "the third followed, and nothing is left for the next test";
    Notification::setPlace(std::nullopt);
    Notification::setHold(nullptr);
}

// A screen's place in the left half with a right edge of its own (the
// headquarters' wall left of the trophy rack): the plate comes in from the
// left edge, rests between the two edges and leaves to the left, so that it
// never crosses the room's right side.
TEST_F(NotificationTest, APlateInTheLeftHalfComesInFromTheLeftAndKeepsItsRightEdge) {
    const double right = W() * 0.35;
    Notification::setPlace(Notification::Place{m(), m(), right});
    Notification::addNotification("left toast");  // 10 characters
    ASSERT_TRUE(onStage());
    const auto& back = Notification::noticeBack();
    auto bounds = [&] { return back->getBounds(nullptr); };
    EXPECT_LE(bounds().right(), 0) << "waits beyond the left edge";
    for (int t = 0; t < 500; t += 50) {
        ms(50);
        EXPECT_LE(bounds().right(), right + 1e-6) << "at " << t + 50 << " ms of the slide";
    }
    EXPECT_NEAR(bounds().x, m(), 1e-6);
    EXPECT_NEAR(bounds().right(), right, 1e-6);
    EXPECT_NEAR(text()->fieldWidth(), right - 3 * m(), 1e-9);
    ms(1000 + 500);
    EXPECT_LE(bounds().right(), 0) << "left to the left";
    EXPECT_FALSE(Notification::isProcessing());
    Notification::setPlace(std::nullopt);
}


struct CentreCase {
    const char* language;
    double left;  // of the place, in parts of the width: narrow places wrap
};

class NotificationCentreTest : public NotificationTest, public ::testing::WithParamInterface<CentreCase> {};

// Every line of the toast, wrapped by the field or at a line feed, has its
// ink centred on the paper, between the violet band and the right outline.
TEST_P(NotificationCentreTest, EveryLineIsCentredOnThePaper) {
    zandrel::Localization::setLanguage(GetParam().language);
    Notification::remove();
    Notification::setPlace(Notification::Place{W() * GetParam().left, 100});
    Notification::addNotification({"vtStr021", "\n", "vtStr079", "\n", "vtStr362"});
    ms(600);
    ASSERT_GT(text()->numLines(), 3) << "the place is narrow enough to wrap";
    auto frame = app->grabFrame();
    ASSERT_TRUE(frame);
    const uint32_t paper = 0xF7F3E9;
    auto rgb = [&](int x, int y) { return frame->getPixel32(x, y) & 0xFFFFFF; };
    const int middleY = static_cast<int>(text()->y + text()->height() / 2);
    int paperLeft = -1, paperRight = -1;
    for (int x = 0; x < static_cast<int>(W()); ++x)
        if (rgb(x, middleY) == paper) {
            if (paperLeft < 0) paperLeft = x;
            paperRight = x;
        }
    ASSERT_GE(paperLeft, 0);
    const double paperCentre = (paperLeft + paperRight) / 2.0;
    // Each line's band, from the caret's place at every character.
    std::vector<rt::Rect> bands;
    for (int i = 0; i < text()->length(); ++i) {
        const rt::Rect c = text()->caretRect(i);
        if (bands.empty() || c.y != bands.back().y) bands.push_back(c);
    }
    ASSERT_EQ(static_cast<int>(bands.size()), text()->numLines());
    auto dark = [&](int x, int y) {
        const uint32_t p = rgb(x, y);
        return ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 400;
    };
    for (const rt::Rect& band : bands) {
        int l = -1, r = -1;
        const int y0 = static_cast<int>(text()->y + band.y), y1 = static_cast<int>(text()->y + band.bottom());
        for (int y = y0; y < y1; ++y)
            for (int x = paperLeft; x <= paperRight; ++x)
                if (dark(x, y)) {
                    if (l < 0 || x < l) l = x;
                    r = std::max(r, x);
                }
        ASSERT_GE(l, 0) << "ink on the line at " << band.y;
        EXPECT_NEAR((l + r) / 2.0, paperCentre, 1.5)
            << "the line at " << band.y << ": ink " << l << ".." << r << " on paper " << paperLeft << ".." << paperRight;
    }
    Notification::setPlace(std::nullopt);
    zandrel::Localization::setLanguage("English");
}

INSTANTIATE_TEST_SUITE_P(Scripts, NotificationCentreTest,
                         ::testing::Values(CentreCase{"English", 0.72}, CentreCase{"Khmer", 0.72},
                                           CentreCase{"Thai", 0.72}, CentreCase{"Khmer", 0.8}),
                         [](const auto& info) { return std::string(info.param.language) + std::to_string(info.index); });
