#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zandrel {

// What the server client reads of the player profile.
class ServerProfile {
public:
    // One of the profile's own songs, as published.
    struct Song {
        std::string name;
        int id = 0;
        nlohmann::ordered_json array = nlohmann::ordered_json::array();  // placed loops: {id, st}
    };
    // The profile summary sent when the player leaves.
    struct Summary {
        int64_t cash = 0;
        int64_t savings = 0;
        double fame = 0;
        int bandLevel = 0;  // the average instrument level
    };

    virtual ~ServerProfile() = default;
    // The profile's user name.
    virtual std::string name() const = 0;
    // The profile record in its server form.
    virtual std::string serverForm() const = 0;
    // The stored song with that id, or none.
    virtual std::optional<Song> song(int songId) const = 0;
    virtual Summary summary() const = 0;
};

}  // namespace zandrel
