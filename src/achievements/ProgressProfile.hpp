#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zandrel {

// What the achievement and assignment tables read and change of the player
// profile, under the profile's own operation names.
class ProgressProfile {
public:
    virtual ~ProgressProfile() = default;

    // The loaded profile's user name; none before the first load.
    virtual const std::optional<std::string>& name() const = 0;
    virtual bool isGuest() const = 0;

    virtual int64_t cash() const = 0;
    virtual void setCash(int64_t value) = 0;
    virtual int64_t deposit() const = 0;
    virtual double fame() const = 0;
    virtual int getInstrumentLevel(int type) const = 0;
    virtual const std::vector<int>& obtainedInstruments() const = 0;
    virtual const std::vector<int>& obtainedSounds() const = 0;
    virtual std::size_t songCount() const = 0;

    virtual void obtainAchievement(int id) = 0;
    virtual bool isAchievementObtained(int id) const = 0;
    virtual const std::vector<int>& unpublishedAchievements() const = 0;
    virtual void addUnpublishedAchievement(int id) = 0;
    virtual void removeUnpublishedAchievement(int id) = 0;
};

}  // namespace zandrel
