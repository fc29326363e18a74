#pragma once

#include <optional>
#include <string>

namespace zandrel {

// The player profile. Until a profile is loaded only the user name is known.
class PlayerData {
    struct Enforcer {};

public:
    static PlayerData& instance();
    explicit PlayerData(Enforcer) {}
    PlayerData(const PlayerData&) = delete;
    PlayerData& operator=(const PlayerData&) = delete;

    // The user whose profile is loaded; empty before the first login or guest start.
    const std::optional<std::string>& name() const { return _name; }

private:
    std::optional<std::string> _name;
};

}  // namespace zandrel
