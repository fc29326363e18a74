// Any bytes as the device's stored user entries: the input up to the first
// NUL is a user's entry, the rest the login form's last user. Reading them
// never fails: an entry that is a JSON record gives its names, anything else
// nothing; an entry of the earlier form (the password itself) is brought to
// the verifier form, after which the store holds no password and the
// password still passes; the last user's password leaves the store for the
// protected storage. A stored verifier is checked without hanging.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "player/UserRecords.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/CredentialStore.hpp"
#include "runtime/store/KeyValueStore.hpp"

using Json = nlohmann::ordered_json;
using zandrel::UserRecords;

namespace {

class MemoryCredentials : public rt::CredentialStore {
public:
    bool save(const std::string& account, const std::string& secret) override {
        secrets[account] = secret;
        return true;
    }
    std::optional<std::string> load(const std::string& account) override {
        auto it = secrets.find(account);
        return it == secrets.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool erase(const std::string& account) override {
        secrets.erase(account);
        return true;
    }
    std::map<std::string, std::string> secrets;
};

rt::KeyValueStore& store(MemoryCredentials& credentials) {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zandrel-fuzz-users-" + std::to_string(::getpid()));
    static rt::KeyValueStore* kv = [&] {
        std::filesystem::create_directories(dir);
        std::atexit([] {
            rt::KeyValueStore::resetInstance();
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
        rt::Settings::setCurrent(rt::Settings{dir.string()});
        rt::CredentialStore::setInstance(&credentials);
        return &rt::KeyValueStore::instance();
    }();
    return *kv;
}

std::string textOf(const Json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryCredentials credentials;
    rt::KeyValueStore& kv = store(credentials);
    credentials.secrets.clear();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string user = input.substr(0, nul);
    const std::string last = nul == std::string::npos ? std::string() : input.substr(nul + 1);
    if (!kv.set(UserRecords::USER_DATABASE, "kim", user) || !kv.set(UserRecords::LAST_USER, UserRecords::LAST_USER, last))
        std::abort();

    const Json entry = Json::parse(user, nullptr, false);
    const auto info = UserRecords::getUserInfo("kim");
    if (info.has_value() != entry.is_object()) std::abort();
    if (info && (info->firstname != textOf(entry, "firstname") || info->lastname != textOf(entry, "lastname")))
        std::abort();
    if (entry.is_object() && entry.contains("password")) {
        const Json now = Json::parse(kv.get(UserRecords::USER_DATABASE, "kim").value_or(""), nullptr, false);
        if (!now.is_object() || now.contains("password")) std::abort();
        if (!entry.contains("passwordVerifier") && !UserRecords::checkUserPassword("kim", textOf(entry, "password")))
            std::abort();
    }
    // A stored verifier is checked in bounded time whatever it claims.
    UserRecords::checkUserPassword("kim", "not the password");

    const Json lastEntry = Json::parse(last, nullptr, false);
    const auto lastUser = UserRecords::getLastUser();
    const bool named = lastEntry.is_object() && lastEntry.contains("username") && lastEntry["username"].is_string();
    if (lastUser.has_value() != named) std::abort();
    if (lastUser) {
        if (lastUser->username != lastEntry["username"].get<std::string>()) std::abort();
        const auto old = lastEntry.find("password");
        if (old != lastEntry.end()) {
            const Json now = Json::parse(kv.get(UserRecords::LAST_USER, UserRecords::LAST_USER).value_or(""), nullptr, false);
            if (!now.is_object() || now.contains("password")) std::abort();
            if (old->is_string() && credentials.load(lastUser->username) != old->get<std::string>()) std::abort();
        }
    }
    return 0;
}
