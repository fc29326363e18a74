#pragma once

#include <memory>

#include "../runtime_store/TempDir.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/KeyValueStore.hpp"

// A new guest profile (the six starting models, every training level 1) in
// stores of the test's own, put back when the test ends.
class GigProfile {
public:
    GigProfile() : _saved(rt::Settings::current()) {
        rt::Settings moved = _saved;
        moved.dataDir = _dir.str();
        rt::Settings::setCurrent(moved);
        rt::KeyValueStore::resetInstance();
        zandrel::PlayerData& p = zandrel::PlayerData::instance();
        p.setCatalogue(zandrel::ProfileCatalogue::defaults());
        p.initGuest();
        p.resetData();
    }
    ~GigProfile() {
        rt::KeyValueStore::resetInstance();
        rt::Settings::setCurrent(_saved);
    }
    // Buys and equips a model (catalogue id) for its type.
    static void equip(int type, int id) {
        zandrel::PlayerData& p = zandrel::PlayerData::instance();
        p.obtainInstrument(id);
        p.changeEquippedInstrument(type, id);
    }

private:
    TempDir _dir;
    rt::Settings _saved;
};
