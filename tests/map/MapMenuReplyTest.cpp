// What the map menu makes of the server's replies, and of upload dates.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quorvengine/Localization.hpp"
#include "runtime/app/Assets.hpp"
#include "screens/map/MapMenuPopUp.hpp"
#include "server/RequestHandler.hpp"

using zandrel::MapMenuPopUp;
using zandrel::RequestHandler;

namespace {

// The rows below with a reply use this status; the ones without a reply name the handler's own
// status and carry no text.
constexpr unsigned OK = RequestHandler::SUCCESS;

// One reply as handed to uploadMessage and the text id it must give. A missing text (nullopt)
// stands for no reply at all, while an empty string is a reply that cannot be parsed, and the two
// give different messages.
struct UploadCase {
    const char* name;
    unsigned status;
    std::optional<std::string> text;
    const char* message;
};

// A JSON object with any success other than 1 counts as refused, and so does one with no success
// field. Text that is no JSON object gives the general error instead. The number 1 and the text
// "1" are both accepted.
TEST(MapMenuReplies, UploadTellsAcceptedRefusedUnreadableAndUnreachableApart) {
    const std::vector<UploadCase> cases = {
        {"accepted", OK, R"({"success":1})", MapMenuPopUp::TEXT.upsuccess},
        {"accepted as text", OK, R"({"success":"1"})", MapMenuPopUp::TEXT.upsuccess},
        {"refused", OK, R"({"success":0,"msg":"<b>no</b>"})", MapMenuPopUp::TEXT.upfailed},
        {"some other success", OK, R"({"success":2})", MapMenuPopUp::TEXT.upfailed},
        {"no success at all", OK, R"({})", MapMenuPopUp::TEXT.upfailed},
        {"not JSON", OK, "<html>oops</html>", zandrel::SharedText::ERROR_OCCURRED},
        {"empty", OK, "", zandrel::SharedText::ERROR_OCCURRED},
        {"a list", OK, "[1]", zandrel::SharedText::ERROR_OCCURRED},
        {"no connection", RequestHandler::ERROR, std::nullopt, zandrel::SharedText::NOT_CONNECTED},
        {"too late", RequestHandler::TIMEOUT, std::nullopt, zandrel::SharedText::NOT_CONNECTED},
    };
    // EXPECT_STREQ compares characters and not pointers, so it does not matter which copy of an id
    // comes back.
    for (const auto& c : cases) EXPECT_STREQ(MapMenuPopUp::uploadMessage(c.status, c.text), c.message) << c.name;
}

// A fixed offset in place of the machine's time zone, so the expected local time is the same
// wherever the test runs: 09:07 becomes 17:07.
long eightHoursAhead(std::time_t) { return 8 * 3600; }

// One reply to a download request. Its message is either the refusal shown to the player or null,
// and the loop in the test checks different fields of the result for each.
struct DownloadCase {
    const char* name;
    unsigned status;
    std::optional<std::string> text;
    const char* message;  // null: the overwrite is offered
};

// One missing, mistyped or unreadable field is enough to turn an accepted reply into the general
// error. The date may sit inside other text, but it must have two-digit fields and be a real date.
TEST(MapMenuReplies, DownloadOffersTheCopyOnlyWhenEveryFieldIsThere) {
    // In a raw string the \n stays as two characters, a backslash and an n, which is the JSON
    // escape for a line feed. The rows splice this fragment in and add only the date, or leave it
    // out.
    const std::string data = R"("local_data_str":"QUJD\nREVG","username":"kim")";
    const std::vector<DownloadCase> cases = {
        {"complete", OK, R"({"success":1,"data":{)" + data + R"(,"modify_date":"2026-03-05 09:07:00"}})", nullptr},
        {"date inside other text", OK,
         R"({"success":1,"data":{)" + data + R"(,"modify_date":"at 2026-03-05 09:07:00 UTC"}})", nullptr},
        {"refused", OK, R"({"success":0,"msg":"No saved progress."})", MapMenuPopUp::TEXT.notret},
        {"other success", OK, R"({"success":"yes"})", MapMenuPopUp::TEXT.notret},
        {"no data", OK, R"({"success":1})", zandrel::SharedText::ERROR_OCCURRED},
        {"no saved text", OK, R"({"success":1,"data":{"username":"kim","modify_date":"2026-03-05 09:07:00"}})",
         zandrel::SharedText::ERROR_OCCURRED},
        {"no user name", OK, R"({"success":1,"data":{"local_data_str":"QUJD","modify_date":"2026-03-05 09:07:00"}})",
         zandrel::SharedText::ERROR_OCCURRED},
        {"no date", OK, R"({"success":1,"data":{)" + data + "}}", zandrel::SharedText::ERROR_OCCURRED},
        {"saved text of a wrong type", OK,
         R"({"success":1,"data":{"local_data_str":7,"username":"kim","modify_date":"2026-03-05 09:07:00"}})",
         zandrel::SharedText::ERROR_OCCURRED},
        {"date without the pattern", OK, R"({"success":1,"data":{)" + data + R"(,"modify_date":"yesterday"}})",
         zandrel::SharedText::ERROR_OCCURRED},
        {"date with one-digit month", OK, R"({"success":1,"data":{)" + data + R"(,"modify_date":"2026-3-05 09:07:00"}})",
         zandrel::SharedText::ERROR_OCCURRED},
        {"date that is no real date", OK, R"({"success":1,"data":{)" + data + R"(,"modify_date":"9999-99-99 99:99:99"}})",
         zandrel::SharedText::ERROR_OCCURRED},
        {"not JSON", OK, "garbage", zandrel::SharedText::ERROR_OCCURRED},
        {"no connection", RequestHandler::ERROR, std::nullopt, zandrel::SharedText::NOT_CONNECTED},
        {"too late", RequestHandler::TIMEOUT, std::nullopt, zandrel::SharedText::NOT_CONNECTED},
    };
    for (const auto& c : cases) {
        const auto result = MapMenuPopUp::readDownload(c.status, c.text, eightHoursAhead);
        if (c.message) {
            EXPECT_STREQ(result.message, c.message) << c.name;
            // A refusal must come with an empty question, so that a result never holds both an
            // error and an offer to overwrite.
            EXPECT_TRUE(result.question.empty()) << c.name;
        } else {
            EXPECT_EQ(result.message, nullptr) << c.name;
            EXPECT_EQ(result.savedText, "QUJD\nREVG") << c.name;  // the backslash-n pair is a line feed again
        }
    }
}

TEST(MapMenuReplies, TheQuestionNamesTheUserAndTheLocalTimeAndShowsServerTextAsItIs) {
    // The question is put together from translated texts, so the real table and a fixed language
    // have to be loaded before readDownload runs.
    zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
    zandrel::Localization::setLanguage(zandrel::Localization::EN);
    // A user name that happens to be a text id is still shown as the name.
    const auto result = MapMenuPopUp::readDownload(
        OK, R"({"success":1,"data":{"local_data_str":"","username":"vtStr081","modify_date":"2026-03-05 09:07:00"}})",
        eightHoursAhead);
    // Only the two phrases around the name are translated. The time is 09:07:00 plus eight hours,
    // written without leading zeros as 17:7:0.
    EXPECT_EQ(result.question, zandrel::Localization::getTranslation(MapMenuPopUp::TEXT.retsuccess) +
                                   " vtStr081 (2026/3/5 17:7:0). " +
                                   zandrel::Localization::getTranslation(MapMenuPopUp::TEXT.overwrite));
    // The translations are static state shared by the whole test program, so they are dropped
    // again for the tests that follow.
    zandrel::Localization::reset();
}

// A date text read as UTC, the seconds to add to it (negative when behind UTC), and the local time
// expected. An expected nullopt means the text is refused.
struct DateCase {
    const char* name;
    std::string text;
    long offsetSeconds;
    std::optional<std::string> expected;
};

// The offset has to carry through day, month and year. For example, 2026-06-30 23:45:10 plus 19800
// seconds passes midnight and the month's end, giving 2026/7/1 5:15:10.
TEST(MapMenuReplies, UploadDatesShowInLocalTimeWithTheCalendarCarrying) {
    const std::vector<DateCase> cases = {
        {"eight hours ahead", "2026-03-05 09:07:00", 8 * 3600, "2026/3/5 17:7:0"},
        {"at UTC", "2026-03-05 09:07:00", 0, "2026/3/5 9:7:0"},
        {"the last second of a year, ahead", "2025-12-31 23:59:59", 3600, "2026/1/1 0:59:59"},
        {"the first second of a year, behind", "2026-01-01 00:00:00", -5 * 3600, "2025/12/31 19:0:0"},
        {"a leap day", "2028-02-28 22:30:00", 2 * 3600, "2028/2/29 0:30:0"},
        {"half-hour offset", "2026-06-30 23:45:10", 5 * 3600 + 1800, "2026/7/1 5:15:10"},
        {"the first of two", "x 2026-01-02 03:04:05 y 2027-01-01 00:00:00", 0, "2026/1/2 3:4:5"},
        {"no space between", "2026-03-0509:07:00", 0, std::nullopt},
        {"letters", "2026-ab-05 09:07:00", 0, std::nullopt},
        {"empty", "", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        // A lambda can capture a local variable by name but not a member of c, hence the copy.
        const long offset = c.offsetSeconds;
        EXPECT_EQ(MapMenuPopUp::convertDate(c.text, [offset](std::time_t) { return offset; }), c.expected) << c.name;
    }
}

// Each field is checked against the calendar, not merely for digits: 2100 is no leap year but 2000
// is. An impossible first date is refused without trying a later one. A date takes 19 characters,
// so MAX_DATE_TEXT - 19 blanks before it just fit the limit and one more blank is too many, even
// though the date itself is good.
TEST(MapMenuReplies, DatesThatAreNoRealMomentAreRefused) {
    const std::vector<DateCase> cases = {
        {"all nines", "9999-99-99 99:99:99", 0, std::nullopt},
        {"all zeros", "0000-00-00 00:00:00", 0, std::nullopt},
        {"month 13", "2026-13-01 00:00:00", 0, std::nullopt},
        {"month 0", "2026-00-10 00:00:00", 0, std::nullopt},
        {"day 0", "2026-03-00 00:00:00", 0, std::nullopt},
        {"April 31", "2026-04-31 12:00:00", 0, std::nullopt},
        {"April 30", "2026-04-30 12:00:00", 0, "2026/4/30 12:0:0"},
        {"February 29 outside a leap year", "2026-02-29 12:00:00", 0, std::nullopt},
        {"February 29 of a leap year", "2028-02-29 12:00:00", 0, "2028/2/29 12:0:0"},
        {"February 29 of a century", "2100-02-29 12:00:00", 0, std::nullopt},
        {"February 29 of a fourth century", "2000-02-29 12:00:00", 0, "2000/2/29 12:0:0"},
        {"December 32", "2026-12-32 00:00:00", 0, std::nullopt},
        {"hour 24", "2026-03-05 24:00:00", 0, std::nullopt},
        {"the last moment of a day", "2026-03-05 23:59:59", 0, "2026/3/5 23:59:59"},
        {"minute 60", "2026-03-05 10:60:00", 0, std::nullopt},
        {"second 60", "2026-03-05 10:00:60", 0, std::nullopt},
        {"an impossible first of two", "2026-02-30 00:00:00 2026-03-01 00:00:00", 0, std::nullopt},
        {"a date at the longest text read",
         std::string(MapMenuPopUp::MAX_DATE_TEXT - 19, ' ') + "2026-03-05 09:07:00", 0, "2026/3/5 9:7:0"},
        {"a date in a text one longer", std::string(MapMenuPopUp::MAX_DATE_TEXT - 18, ' ') + "2026-03-05 09:07:00", 0,
         std::nullopt},
        {"five megabytes", "2026-03-05 09:07:00" + std::string(5 * 1024 * 1024, '9'), 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const long offset = c.offsetSeconds;
        EXPECT_EQ(MapMenuPopUp::convertDate(c.text, [offset](std::time_t) { return offset; }), c.expected) << c.name;
    }
}

// A zone's offset can change during the year, as with summer time, so the callback must be asked
// about the moment of the upload and not about the present.
TEST(MapMenuReplies, TheOffsetIsTakenAtTheUploadMoment) {
    // Zero cannot equal the moment expected below, so the test also fails if the callback is not
    // called.
    std::time_t asked = 0;
    MapMenuPopUp::convertDate("2026-07-01 12:00:00", [&](std::time_t moment) {
        asked = moment;
        return 0L;
    });
    // tm counts years from 1900 and months from 0, so 126 and 6 mean July 2026. timegm reads the
    // fields as UTC, where mktime would apply the machine's own zone.
    std::tm utc{};
    utc.tm_year = 126;
    utc.tm_mon = 6;
    utc.tm_mday = 1;
    utc.tm_hour = 12;
    EXPECT_EQ(asked, timegm(&utc));
}

}  // namespace
