/*
 * Pins down how accounts are kept apart and how their passwords are stored. A user name is mapped
 * to a profile store that must not meet the device's own stores, login entries hold an argon2id
 * verifier, and the last user's name and password go to different places. The tests act through
 * PlayerData and UserRecords and then look at the raw store through kv() and stored(). Order
 * matters within a test, because reading an entry of an earlier layout also rewrites it.
 */
#include <cstdlib>
#include <set>

#include "ProfileFixture.hpp"
#include "player/UserRecords.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/crypto/PasswordHash.hpp"

namespace zandrel {
namespace {

using Users = ProfileTest;

const char* const FIXED_STORES[] = {"guest", "userDatabase", "lastUser", "userLanguage"};

// storeName() puts a ~ before a name that equals a fixed store's or already begins with ~, and
// leaves the other names here as they are. Escaping the leading ~ keeps two users from sharing a
// store: guest becomes ~guest, so ~guest has to become ~~guest. A ~ further in, as in a~b, needs
// nothing.
TEST(StoreNames, NoUserNameReachesAnotherStore) {
    const std::pair<std::string, std::string> cases[] = {
        {"kim", "kim"},
        {"Guest", "Guest"},
        {"guest", "~guest"},
        {"userDatabase", "~userDatabase"},
        {"lastUser", "~lastUser"},
        {"userLanguage", "~userLanguage"},
        {"~guest", "~~guest"},
        {"~", "~~"},
        {"a~b", "a~b"},
        {"", ""},
        {"김민지", "김민지"},
    };
    std::set<std::string> names;
    for (const auto& [user, store] : cases) {
        EXPECT_EQ(PlayerData::storeName(user), store) << user;
        names.insert(PlayerData::storeName(user));
        for (const char* fixed : FIXED_STORES) EXPECT_NE(PlayerData::storeName(user), fixed) << user;
    }
    EXPECT_EQ(names.size(), std::size(cases)) << "every name a store of its own";
    // FIXED_STORES spells this name out, so without this check the list would go stale unnoticed
    // if the constant changed.
    EXPECT_EQ(std::string(Localization::USER_LANG), "userLanguage");
}

TEST_F(Users, AnAccountCalledGuestIsNotTheGuest) {
    profile().initGuest();
    EXPECT_TRUE(profile().isGuest());
    EXPECT_EQ(profile().name(), std::optional<std::string>("guest"));
    profile().setCash(111);
    ASSERT_TRUE(stored("guest"));

    // Both users answer guest from name(), so isGuest() and the store tell them apart: initGuest()
    // uses the store guest, init() the store ~guest.
    profile().init("guest");
    EXPECT_FALSE(profile().isGuest());
    EXPECT_EQ(profile().name(), std::optional<std::string>("guest"));
    EXPECT_EQ(profile().cash(), 500) << "the account's own store, not the guest's";
    profile().setCash(222);
    // storedRecord() takes a user name and finds the mapped store, while kv() takes the store's
    // own name; hence guest here and ~guest below.
    EXPECT_EQ(storedRecord("guest").cash, 222);
    EXPECT_EQ(kv().keys("~guest"), std::vector<std::string>{PlayerData::INFO_STRING});

    profile().initGuest();
    EXPECT_EQ(profile().cash(), 111);
    profile().resetData();
    EXPECT_EQ(profile().cash(), 500);
    EXPECT_EQ(profile().currentDay(), 1);
}

TEST_F(Users, AccountsNamedLikeDeviceStoresLeaveThemAlone) {
    ASSERT_TRUE(UserRecords::addUserInfo("ann", "pw", "Ann", "Lee"));
    UserRecords::setLastUser("ann");
    auto before = kv().keys("userDatabase");
    for (const char* name : {"userDatabase", "lastUser", "userLanguage"}) {
        profile().init(name);
        profile().setCash(5);
        EXPECT_FALSE(kv().has(name, PlayerData::INFO_STRING)) << name;
        EXPECT_EQ(storedRecord(name).cash, 5);
    }
    // Equal keys only show that no entry came or went; the password check and the last user show
    // that the values survived too.
    EXPECT_EQ(kv().keys("userDatabase"), before);
    EXPECT_TRUE(UserRecords::checkUserPassword("ann", "pw"));
    EXPECT_EQ(UserRecords::getLastUser()->username, "ann");
}

TEST_F(Users, EntriesHoldASaltedVerifierNeverThePassword) {
    ASSERT_TRUE(UserRecords::addUserInfo("kim", "s3cret pass", "Kim", "Minji"));
    // The same password as kim's, so that equal verifiers would give away a missing salt.
    ASSERT_TRUE(UserRecords::addUserInfo("lee", "s3cret pass", "Lee", "Ann"));
    Json kimEntry = Json::parse(*stored("userDatabase", "kim"));
    Json leeEntry = Json::parse(*stored("userDatabase", "lee"));
    EXPECT_EQ(kimEntry["firstname"], "Kim");
    EXPECT_EQ(kimEntry["lastname"], "Minji");
    EXPECT_FALSE(kimEntry.contains("password"));
    std::string verifier = kimEntry["passwordVerifier"];
    EXPECT_EQ(verifier.rfind("$argon2id$", 0), 0u) << verifier;
    EXPECT_NE(verifier, leeEntry["passwordVerifier"]) << "a fresh salt per entry";
    // Searches the raw text of the entries, which also catches a password kept under another field
    // name.
    for (const std::string& key : kv().keys("userDatabase")) {
        EXPECT_EQ(stored("userDatabase", key)->find("s3cret"), std::string::npos);
    }

    auto info = UserRecords::getUserInfo("kim");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->firstname, "Kim");
    EXPECT_EQ(info->lastname, "Minji");
    EXPECT_FALSE(UserRecords::getUserInfo("Kim")) << "exactly that name";
    EXPECT_FALSE(UserRecords::getUserInfo("nobody"));

    struct Check {
        const char* user;
        const char* password;
        bool passes;
    };
    const Check checks[] = {{"kim", "s3cret pass", true}, {"kim", "s3cret pas", false}, {"kim", "", false},
                            {"Kim", "s3cret pass", false}, {"nobody", "s3cret pass", false}};
    for (const Check& c : checks) EXPECT_EQ(UserRecords::checkUserPassword(c.user, c.password), c.passes) << c.user << " " << c.password;

    // A new login replaces the whole entry.
    ASSERT_TRUE(UserRecords::addUserInfo("kim", "new one", "Kimmy", "M"));
    EXPECT_FALSE(UserRecords::checkUserPassword("kim", "s3cret pass"));
    EXPECT_TRUE(UserRecords::checkUserPassword("kim", "new one"));
    EXPECT_EQ(UserRecords::getUserInfo("kim")->firstname, "Kimmy");
}

TEST_F(Users, EarlierPlainEntriesAreRewrittenWithAVerifier) {
    // Written straight into the store, since addUserInfo() writes a verifier and cannot produce
    // this layout.
    ASSERT_TRUE(kv().set("userDatabase", "old", R"({"firstname":"Old","lastname":"Timer","password":"letmein"})"));
    ASSERT_TRUE(kv().set("userDatabase", "old2", R"({"firstname":"Old","lastname":"Two","password":"pw2"})"));

    // Read through getUserInfo first.
    EXPECT_EQ(UserRecords::getUserInfo("old")->lastname, "Timer");
    Json entry = Json::parse(*stored("userDatabase", "old"));
    EXPECT_FALSE(entry.contains("password"));
    EXPECT_TRUE(rt::PasswordHash::verify(entry["passwordVerifier"].get<std::string>(), "letmein"));
    EXPECT_TRUE(UserRecords::checkUserPassword("old", "letmein"));
    EXPECT_FALSE(UserRecords::checkUserPassword("old", "letmeout"));

    // Checked directly with a wrong password: refused, but rewritten all the same.
    EXPECT_FALSE(UserRecords::checkUserPassword("old2", "nope"));
    EXPECT_EQ(stored("userDatabase", "old2")->find("pw2"), std::string::npos);
    // The verifier must come from the password in the entry and not from the wrong one just
    // offered, or the rightful login would fail from here on.
    EXPECT_TRUE(UserRecords::checkUserPassword("old2", "pw2"));
    EXPECT_EQ(UserRecords::getUserInfo("old2")->firstname, "Old");
}

TEST_F(Users, BrokenEntriesAreNobody) {
    ASSERT_TRUE(kv().set("userDatabase", "x", "not json"));
    // Readable JSON with no lastname and a malformed verifier: the user is still found, with an
    // empty last name, but the password check fails.
    ASSERT_TRUE(kv().set("userDatabase", "y", R"({"firstname":"Y","passwordVerifier":"$argon2id$garbage"})"));
    EXPECT_FALSE(UserRecords::getUserInfo("x"));
    EXPECT_FALSE(UserRecords::checkUserPassword("x", "not json"));
    EXPECT_EQ(UserRecords::getUserInfo("y")->lastname, "");
    EXPECT_FALSE(UserRecords::checkUserPassword("y", ""));
    EXPECT_FALSE(rt::PasswordHash::verify("", ""));
}

TEST(PasswordVerifier, AStoredCostOtherThanTheOneMadeIsRefusedWithoutComputingIt) {
    const std::string made = *rt::PasswordHash::make("pw");
    ASSERT_TRUE(rt::PasswordHash::verify(made, "pw"));
    const size_t cost = made.find("$m=");
    ASSERT_NE(cost, std::string::npos) << made;
    // Searching from cost + 1 skips the $ that opens the cost field and finds the one that closes
    // it. The pieces kept below bring both signs along, so only the text between them is replaced.
    const size_t end = made.find('$', cost + 1);
    // The right password's hash, but 2^32 - 1 passes: computed, the check would take years.
    const std::string changed = made.substr(0, cost + 1) + "m=65536,t=4294967295,p=1" + made.substr(end);
    EXPECT_FALSE(rt::PasswordHash::verify(changed, "pw")) << changed;
}

TEST_F(Users, LastUserNameInTheStorePasswordInProtectedStorage) {
    EXPECT_FALSE(UserRecords::getLastUser());
    ASSERT_TRUE(UserRecords::setLastUser("kim", std::string("pw-kim")));
    EXPECT_EQ(Json::parse(*stored("lastUser", "lastUser")), (Json{{"username", "kim"}}));
    EXPECT_EQ(credentials.secrets, (std::map<std::string, std::string>{{"kim", "pw-kim"}}));
    auto last = UserRecords::getLastUser();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->username, "kim");
    EXPECT_EQ(last->password, std::optional<std::string>("pw-kim"));

    // The login form writes the name alone: nothing stays remembered, and
    // the previous user's password goes too.
    ASSERT_TRUE(UserRecords::setLastUser("lee"));
    EXPECT_TRUE(credentials.secrets.empty());
    last = UserRecords::getLastUser();
    EXPECT_EQ(last->username, "lee");
    EXPECT_FALSE(last->password);
}

TEST_F(Users, EarlierLastUserEntryMovesItsPassword) {
    ASSERT_TRUE(kv().set("lastUser", "lastUser", R"({"username":"kim","password":"old-pw"})"));
    // The read does the move: it returns the password, puts it in protected storage and writes the
    // entry back with the name alone, as the checks below show.
    auto last = UserRecords::getLastUser();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->username, "kim");
    EXPECT_EQ(last->password, std::optional<std::string>("old-pw"));
    EXPECT_EQ(Json::parse(*stored("lastUser", "lastUser")), (Json{{"username", "kim"}}));
    EXPECT_EQ(credentials.secrets["kim"], "old-pw");
    EXPECT_EQ(UserRecords::getLastUser()->password, std::optional<std::string>("old-pw")) << "from the protected storage";
}

TEST_F(Users, WithoutASecretServiceNoPasswordIsKept) {
    rt::CredentialStore::setInstance(nullptr);
    // With the test's credential store gone, the bus address is cleared too, so that the secret
    // service of the desktop session running the tests is not found and used.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Still true: the result covers the name, and a password that could not be kept does not count
    // as a failure.
    ASSERT_TRUE(UserRecords::setLastUser("kim", std::string("pw-kim")));
    EXPECT_EQ(Json::parse(*stored("lastUser", "lastUser")), (Json{{"username", "kim"}}));
    auto last = UserRecords::getLastUser();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->username, "kim");
    EXPECT_FALSE(last->password);

    ASSERT_TRUE(kv().set("lastUser", "lastUser", R"({"username":"kim","password":"old-pw"})"));
    // With nowhere to move it, the password is handed out this one time and struck from the entry
    // during the same read, so the next getLastUser() gives none.
    EXPECT_EQ(UserRecords::getLastUser()->password, std::optional<std::string>("old-pw")) << "read once";
    EXPECT_EQ(stored("lastUser", "lastUser")->find("old-pw"), std::string::npos);
    EXPECT_FALSE(UserRecords::getLastUser()->password);
}

}  // namespace
}  // namespace zandrel
