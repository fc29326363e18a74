#pragma once

#include <optional>
#include <string>

namespace rt {

// The platform's protected storage for secrets (kept encrypted by the
// desktop's Secret Service and readable by this user alone), one secret per
// account name. Without a Secret Service nothing is kept: save() reports
// false and load() finds nothing. No secret ever goes anywhere else.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The system's storage, or the one given to setInstance().
    static CredentialStore& instance();
    // Replaces the system's storage (tests); null restores it.
    static void setInstance(CredentialStore* store);

    virtual bool save(const std::string& account, const std::string& secret) = 0;
    virtual std::optional<std::string> load(const std::string& account) = 0;
    // True when nothing is kept for the account afterwards.
    virtual bool erase(const std::string& account) = 0;
};

}  // namespace rt
