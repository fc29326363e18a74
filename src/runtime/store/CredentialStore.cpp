#include "runtime/store/CredentialStore.hpp"

#include <libsecret/secret.h>

#include <cstdlib>

namespace rt {

namespace {

const SecretSchema* schema() {
    static const SecretSchema SCHEMA = {
        "org.zandrel.Login",
        SECRET_SCHEMA_NONE,
        {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &SCHEMA;
}

// libsecret over the session bus. The first call that finds no Secret
// Service turns the store off for the rest of the run, so a machine without
// one pays for the attempt once.
class SecretServiceStore : public CredentialStore {
public:
    bool save(const std::string& account, const std::string& secret) override {
        if (!reachable()) return false;
        GError* error = nullptr;
        gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "Zandrel login", secret.c_str(),
                                                 nullptr, &error, "account", account.c_str(), nullptr);
        return settle(error) && ok;
    }

    std::optional<std::string> load(const std::string& account) override {
        if (!reachable()) return std::nullopt;
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "account", account.c_str(), nullptr);
        if (!settle(error) || !found) return std::nullopt;
        std::string secret(found);
        secret_password_free(found);
        return secret;
    }

    bool erase(const std::string& account) override {
        if (!reachable()) return true;
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "account", account.c_str(), nullptr);
        return settle(error);
    }

private:
    bool reachable() {
        // Without a session bus libsecret would try to start one.
        if (!checked_) {
            checked_ = true;
            const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
            available_ = bus && *bus;
        }
        return available_;
    }

    // Frees the error; a service that cannot be reached is not asked again.
    bool settle(GError* error) {
        if (!error) return true;
        if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR) available_ = false;
        g_error_free(error);
        return false;
    }

    bool checked_ = false;
    bool available_ = false;
};

CredentialStore*& replacement() {
    static CredentialStore* store = nullptr;
    return store;
}

}  // namespace

CredentialStore& CredentialStore::instance() {
    if (CredentialStore* store = replacement()) return *store;
    static SecretServiceStore system;
    return system;
}

void CredentialStore::setInstance(CredentialStore* store) { replacement() = store; }

}  // namespace rt
