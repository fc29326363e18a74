#pragma once

#include <optional>
#include <string>

namespace zandrel {

// The device's records of the users who logged in here (names and salted
// password verifiers, never passwords) and the login form's last user.
// Static operations on the device-wide stores only.
class UserRecords {
public:
    UserRecords() = delete;

    // A user who logged in online on this device.
    struct UserInfo {
        std::string firstname;
        std::string lastname;
    };
    // The login form's last user; the password only when the platform's
    // protected storage holds one.
    struct LastUser {
        std::string username;
        std::optional<std::string> password;
    };

    static constexpr const char* USER_DATABASE = "userDatabase";
    static constexpr const char* LAST_USER = "lastUser";

    static std::optional<UserInfo> getUserInfo(const std::string& userName);
    // Writes the entry with a fresh salted verifier of the password (never
    // the password); false when the store cannot be written.
    static bool addUserInfo(const std::string& userName, const std::string& password, const std::string& firstname,
                            const std::string& lastname);
    static bool checkUserPassword(const std::string& userName, const std::string& password);
    static std::optional<LastUser> getLastUser();
    // The name goes to the store; the password, when given, to the platform's
    // protected storage (kept nowhere when there is none). Without one, no
    // password stays remembered for that name.
    static bool setLastUser(const std::string& userName, const std::optional<std::string>& password = std::nullopt);
};

}  // namespace zandrel
