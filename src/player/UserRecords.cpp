/*
 * Keeps JSON entries for the users and for the login form's last user in the device's key-value
 * store, with the last user's password held apart in the credential store. Lookups go through two
 * helpers: readEntry turns a stored text into an object, and readUserEntry also converts an entry
 * that still holds a password, so a lookup can write. A missing store, a missing key and an
 * unreadable text look alike to callers: there is no entry.
 */
#include "player/UserRecords.hpp"

#include <nlohmann/json.hpp>

#include "runtime/crypto/PasswordHash.hpp"
#include "runtime/store/CredentialStore.hpp"
#include "runtime/store/KeyValueStore.hpp"

namespace zandrel {

namespace {

using Json = nlohmann::ordered_json;

std::optional<Json> readEntry(const char* store, const std::string& key) {
    rt::KeyValueStore* kv = rt::KeyValueStore::tryInstance();
    if (!kv) return std::nullopt;
    auto text = kv->get(store, key);
    if (!text) return std::nullopt;
    // Parsing runs with exceptions off: broken JSON gives a discarded value, which is no object
    // and so ends as nullopt, just as an array or a bare number does.
    Json entry = Json::parse(*text, nullptr, false);
    if (!entry.is_object()) return std::nullopt;
    return entry;
}

bool writeEntry(const char* store, const std::string& key, const Json& entry) {
    rt::KeyValueStore* kv = rt::KeyValueStore::tryInstance();
    return kv && kv->set(store, key, entry.dump(-1, ' ', true, Json::error_handler_t::replace));
}

// A field that is absent or not a string reads as empty text, so callers need no type check of
// their own.
std::string textOf(const Json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A user entry, first brought from the earlier form (the password itself)
// into the verifier form. When no verifier can be made the old entry stays
// as it is and its password is handed back for a direct comparison.
std::optional<Json> readUserEntry(const std::string& userName, std::optional<std::string>* plain = nullptr) {
    auto entry = readEntry(UserRecords::USER_DATABASE, userName);
    if (!entry) return std::nullopt;
    auto old = entry->find("password");
    // Without a password field the entry is already in the verifier form and is returned without a
    // write.
    if (old == entry->end()) return entry;
    std::string password = old->is_string() ? old->get<std::string>() : std::string();
    // An entry that holds both fields keeps its verifier, and the password is simply dropped.
    if (!entry->contains("passwordVerifier")) {
        auto verifier = rt::PasswordHash::make(password);
        if (!verifier) {
            // Filled on this path alone, so a set value tells checkUserPassword that it must
            // compare directly.
            if (plain) *plain = password;
            return entry;
        }
        (*entry)["passwordVerifier"] = *verifier;
    }
    entry->erase("password");
    writeEntry(UserRecords::USER_DATABASE, userName, *entry);
    return entry;
}

}  // namespace

std::optional<UserRecords::UserInfo> UserRecords::getUserInfo(const std::string& userName) {
    auto entry = readUserEntry(userName);
    if (!entry) return std::nullopt;
    return UserInfo{textOf(*entry, "firstname"), textOf(*entry, "lastname")};
}

bool UserRecords::addUserInfo(const std::string& userName, const std::string& password, const std::string& firstname,
                             const std::string& lastname) {
    Json entry = {{"firstname", firstname}, {"lastname", lastname}};
    // Without a verifier the entry still names the user, but no offline
    // start can pass it.
    if (auto verifier = rt::PasswordHash::make(password)) entry["passwordVerifier"] = *verifier;
    return writeEntry(USER_DATABASE, userName, entry);
}

bool UserRecords::checkUserPassword(const std::string& userName, const std::string& password) {
    std::optional<std::string> plain;
    auto entry = readUserEntry(userName, &plain);
    if (!entry) return false;
    if (plain) return rt::PasswordHash::equal(*plain, password);
    return rt::PasswordHash::verify(textOf(*entry, "passwordVerifier"), password);
}

std::optional<UserRecords::LastUser> UserRecords::getLastUser() {
    auto entry = readEntry(LAST_USER, LAST_USER);
    if (!entry) return std::nullopt;
    // The name is checked before the password is touched: an entry without a usable name is left
    // as it was.
    auto username = entry->find("username");
    if (username == entry->end() || !username->is_string()) return std::nullopt;
    LastUser last{username->get<std::string>(), std::nullopt};
    auto old = entry->find("password");
    if (old != entry->end()) {
        // The earlier form kept the password in the store: move it to the
        // protected storage (or drop it when there is none).
        if (old->is_string()) {
            // The password comes straight from the entry this time; once the entry is rewritten
            // below, later calls load it from the credential store.
            last.password = old->get<std::string>();
            rt::CredentialStore::instance().save(last.username, *last.password);
        }
        entry->erase("password");
        writeEntry(LAST_USER, LAST_USER, *entry);
        return last;
    }
    last.password = rt::CredentialStore::instance().load(last.username);
    return last;
}

bool UserRecords::setLastUser(const std::string& userName, const std::optional<std::string>& password) {
    rt::CredentialStore& credentials = rt::CredentialStore::instance();
    // The previous name must be read before the write below replaces it. When user B follows user
    // A, the password remembered for A is erased; when the same name comes again, this step is
    // skipped.
    if (auto previous = readEntry(LAST_USER, LAST_USER)) {
        std::string before = textOf(*previous, "username");
        if (!before.empty() && before != userName) credentials.erase(before);
    }
    bool written = writeEntry(LAST_USER, LAST_USER, Json{{"username", userName}});
    if (password) {
        credentials.save(userName, *password);
    } else {
        credentials.erase(userName);
    }
    // The result speaks for the store entry alone, not for the credential store.
    return written;
}

}  // namespace zandrel
