#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "items/ItemHandler.hpp"
#include "player/ProfileCatalogue.hpp"
#include "player/ProfileRecord.hpp"
#include "quorvengine/DisplayableText.hpp"
#include "quorvengine/utils/ProcessWide.hpp"
#include "server/ServerProfile.hpp"

namespace zandrel {

// The player profile: the one owner of persistent game state. Every change
// is written to the current user's store before the operation returns, and
// every operation that writes tells whether it was stored: when it was not,
// the profile in memory is as it was before (saveFailed() then tells a store
// that refused from a change the rules refused). (The device's records of
// the users who logged in here are UserRecords'.)
class PlayerData : public ItemOwner, public ProcessWide<PlayerData> {
public:
    using Json = ProfileRecord::Json;

    using AssignmentReport = std::function<void(int id, double amount)>;

    // The guest's store, and the name shown in guest play.
    static constexpr const char* GUEST = "guest";
    static constexpr const char* INFO_STRING = "infoString";
    // Where a stored profile that cannot be read is kept before a new one
    // replaces it (with ".2", ".3", ... when that key is taken).
    static constexpr const char* UNREADABLE_INFO_STRING = "unreadableInfoString";

    static constexpr const char* LOC_ALBSALES = "vtStr441";
    static constexpr const char* LOC_ARRIVED = "vtStr237";
    static constexpr const char* LOC_EARNED = "vtStr557";
    // The toasts of a stored profile that could not be read: kept aside and
    // a new one begun, or left as it is with nothing saved.
    static constexpr const char* LOC_PROFILE_KEPT_ASIDE = "vtStr606";
    static constexpr const char* LOC_PROFILE_NOT_SAVED = "vtStr607";

    // Only instance() can make one: the enforcer type is the base's.
    explicit PlayerData(Enforcer);
    ~PlayerData() override;

    // --- Lifecycle and transfer ---

    // The user whose profile is loaded ("guest" in guest play); empty before
    // the first init.
    const std::optional<std::string>& name() const { return _name; }
    // Whether the loaded profile is the guest's (an account that happens to
    // be called "guest" is not).
    bool isGuest() const { return _guest; }
    // Loads the account's profile from its store; with none, or one that
    // cannot be read, a new profile is made and saved. A stored one that
    // cannot be read is kept aside and announced (one line on standard error
    // and a toast).
    void init(const std::string& userName);
    // Loads the guest's profile (store "guest"); guest play then resets it.
    void initGuest();
    // Every key back to its new-profile value; the name stays.
    bool resetData();
    // The record in the local form (as stored) or the server form (Base64).
    std::string exportToString(bool compressed = true) const;
    // Replaces the record by the one the text holds and saves it. False, with
    // nothing changed, when the text holds no readable record (wrong types,
    // short lists, values out of range, unknown ids, broken Base64, not JSON)
    // or the new record cannot be written.
    bool importFromString(std::string_view text, bool compressed = true);

    // The store that holds an account's profile. Names that would reach a
    // fixed store ("guest", "userDatabase", "lastUser", "userLanguage") or
    // start with "~" get a leading "~", so every name has a store of its own.
    static std::string storeName(const std::string& userName);

    // The localisation id of a training level's title; "" for any other level.
    static std::string getLevelName(int level);

    // --- One save per player action ---

    // Runs the action's profile operations as one save: either all of them
    // are stored or none, and the record goes back to what it was. Inside it
    // the operations change memory only (a kill then leaves the state before
    // or after the action). False when the action returns false or the
    // store refuses the write. Nested calls join the outer one.
    bool commit(const std::function<bool()>& action);
    // Runs `effect` once the current action is stored: at once outside
    // commit(), after its save inside, never when that save fails (toasts
    // and server reports of what was not kept).
    void afterCommit(std::function<void()> effect) override;
    // Runs `undo` when the action under way is not stored (for state kept
    // outside the profile); outside commit() it is dropped.
    void onRollback(std::function<void()> undo);
    // Whether the last operation that returned false did so because the
    // store could not be written (not because the change was refused).
    bool saveFailed() const { return _saveFailed; }

    // --- Money, fame and day ---

    int64_t cash() const { return _record.cash; }
    // Kept within 0 and the largest 32-bit value.
    bool setCash(int64_t value);
    int64_t deposit() const { return _record.deposit; }
    double fame() const { return _record.fame; }
    // Put back into 0 to 5; a value that is not a number changes nothing (false).
    bool setFame(double value);
    int currentDay() const { return _record.currentDay; }
    // The interest credited since the last call; resets it to 0. None, with
    // nothing changed, when the store cannot be written.
    std::optional<int64_t> checkInterest();
    // Whether a move of that amount between cash and savings would take the
    // receiving side past the ceiling (such a move is refused).
    bool passesCeiling(int64_t amount, bool toSavings) const;
    // Only amounts from 0 to the balance move, and only while the other side
    // stays within the ceiling; any other does nothing (money never vanishes).
    // False, with nothing changed, for a refused amount or an unwritten store.
    bool depositCash(int64_t amount);
    bool withdrawCash(int64_t amount);
    // A game day passes: interest on the savings (at the ceiling only what
    // fits is paid, and only that is announced), then the weekly album income.
    bool incrementDay();
    int averageInstrumentLevel() const;

    // --- Purchases ---
    // The goods and the price change together in one save. False, with
    // nothing changed, when the count is below 1, the price is negative or
    // does not fit in 32 bits, the cash does not cover it, the goods are not
    // in the catalogue or already owned, or the profile cannot be written.
    bool buyItem(int id, int count, int64_t unitPrice);
    bool buyInstrument(int id, int64_t price);
    bool buySound(int id, int64_t price);

    // --- Sales ---
    // The goods leave and their value joins the cash in one save. False, with
    // nothing changed, when the goods are not owned (or not that many), the
    // instrument is the one its type plays, the value is negative or past 32
    // bits, the cash would pass the ceiling, or the profile cannot be written.
    // A stack sold out is also unequipped.
    bool sellInstrument(int id, int64_t value);
    bool sellItem(int id, int count, int64_t unitValue);

    // --- Instruments (type 0 to 5) ---

    const std::vector<int>& obtainedInstruments() const { return _record.instrumentList; }
    bool obtainInstrument(int id);
    bool isInstrumentObtained(int id) const;
    bool removeInstrument(int id);
    // Only an owned model of that type. False, with nothing changed, for any
    // other or when the profile cannot be written.
    bool changeEquippedInstrument(int type, int id);
    int getEquippedInstrument(int type) const;
    // Up to level 10 (false at it).
    bool levelUpInstrument(int type);
    int getInstrumentLevel(int type) const;

    // --- Sounds ---

    const std::vector<int>& obtainedSounds() const { return _record.soundList; }
    bool obtainSound(int id);
    bool isSoundObtained(int id) const;

    // --- Consumable items (category 0 to 2) ---

    const std::vector<ItemStack>& obtainedItems() const { return _record.itemList; }
    bool obtainItem(int id, int count);
    bool removeItem(int id, int count) override;
    // Takes or empties the item's category slot; false, with nothing changed,
    // for an item not owned (not equipped) or when the profile cannot be written.
    bool equipItem(int id);
    bool unequipItem(int id);
    int getEquippedItem(int category) const override;
    int getItemCountById(int id) const;

    // --- Achievements ---

    bool obtainAchievement(int id);
    bool isAchievementObtained(int id) const;
    const std::vector<int>& unpublishedAchievements() const { return _record.unpublishedAchievements; }
    bool addUnpublishedAchievement(int id);
    bool removeUnpublishedAchievement(int id);

    // --- Songs (song records) ---

    const Json& songList() const { return _record.songList; }
    int availableSongIndex() const { return _record.availableSongIndex; }
    // Replaces the first song with the record's id, or appends a new one
    // (which takes the next song index and counts for assignments). False,
    // with nothing changed, for a record the profile could not read back.
    bool saveSongData(const Json& song);
    bool deleteSongByID(int id);
    // The stored record itself, or null.
    const Json* getSongDataById(int id) const;
    bool isSongPublished(int id) const;
    bool setSongToPublished(int id);

    // --- Albums (album records) ---

    const Json& albumList() const { return _record.albumList; }
    int availableAlbumIndex() const { return _record.availableAlbumIndex; }
    const std::vector<int>& usedSongs() const { return _record.usedSongIDs; }
    // False, with nothing changed, for a record the profile could not read back.
    bool saveAlbumData(const Json& album);
    // Presses an album: the record, its songs marked used, the next album id
    // and the price taken from the cash, all in one save. False, with nothing
    // changed, for a record saveAlbumData would refuse, a song already on an
    // album, a price the cash does not cover, or a profile that cannot be written.
    bool buyAlbum(const Json& album, int64_t price);
    const Json* getAlbumDataById(int id) const;

    // --- Tutorials ---

    // True, recording the key, the first time it is asked for a key (a key
    // the store could not record is asked for again next time).
    bool isTutorialFirstTime(const std::string& key);

    // --- What the game wires in ---

    // The ids that records may hold (the catalogues).
    void setCatalogue(ProfileCatalogue catalogue) { _catalogue = std::move(catalogue); }
    const ProfileCatalogue& catalogue() const { return _catalogue; }
    // Where new songs are reported as countable events (the assignment table unless a test listens).
    void setAssignmentReport(AssignmentReport report) { _assignmentReport = std::move(report); }
    // Where the album-sales toast goes.
    void setToastHook(ToastHook toast) { _toast = std::move(toast); }

    // What the server client reads: the user name ("" before init), the
    // server form, a stored song, the summary.
    const ServerProfile& serverProfile() const { return _serverView; }

    // The record in memory.
    const ProfileRecord& record() const { return _record; }

private:
    // The profile as the server client sees it. A separate object because
    // the client's name() is a plain text where the profile's may be none.
    class ServerView : public ServerProfile {
    public:
        explicit ServerView(const PlayerData& profile) : _profile(profile) {}
        std::string name() const override;
        std::string serverForm() const override;
        std::optional<Song> song(int songId) const override;
        Summary summary() const override;

    private:
        const PlayerData& _profile;
    };

    void load(const std::string& userName, bool guest);
    bool save();
    // The key the unreadable record was kept under, or none when it could not be.
    std::optional<std::string> keepAside(const std::string& stored);
    void announce(const char* toast, const std::string& line) const;
    // Applies `change` to the record and saves it once; a refused or unwritten
    // change leaves the record as it was.
    bool update(const std::function<bool(ProfileRecord&)>& change);
    // A change the rules refuse (before any update): false, the store not to blame.
    bool refuse();
    // The day's change of the record: its number, the interest, the album sales.
    void passDay(ProfileRecord& r);
    // Takes the price from the cash and applies `take` to the record, as one update.
    bool pay(int64_t price, const std::function<bool(ProfileRecord&)>& take);
    // Adds a value to the cash and applies `give`, as one update.
    bool earn(int64_t value, const std::function<bool(ProfileRecord&)>& give);
    // Moves an amount between two balances of the record, as one update.
    bool moveMoney(int64_t amount, int64_t ProfileRecord::*from, int64_t ProfileRecord::*to);
    static bool addToStack(std::vector<ItemStack>& items, int id, int count);
    static bool takeFromStack(ProfileRecord& record, int id, int count);
    // The album, its songs marked used and the next album id, in the record.
    static void addAlbum(ProfileRecord& r, const Json& album);

    std::optional<std::string> _name;
    bool _guest = false;
    std::string _storeName;
    // Set while the stored record could not be read and was not kept aside:
    // nothing is written over it until the next init.
    bool _saveBlocked = false;
    bool _saveFailed = false;
    // Depth of commit() calls under way; their saves wait for the outermost.
    int _commitDepth = 0;
    std::vector<std::function<void()>> _afterSave;
    std::vector<std::function<void()>> _onRollback;
    ProfileRecord _record;
    ProfileCatalogue _catalogue;
    AssignmentReport _assignmentReport;
    ToastHook _toast;
    ServerView _serverView{*this};
};

}  // namespace zandrel
