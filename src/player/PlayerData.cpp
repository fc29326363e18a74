/*
 * Holds the loaded user's game record in memory and writes it as one string to that user's store.
 * A change runs through update(), which copies the record, applies a lambda and saves, and puts
 * the copy back when either step returns false; pay(), earn() and moveMoney() are built on it.
 * commit() groups several updates: while _commitDepth is above zero save() only reports success,
 * and the outermost call writes once. A load has to come first, because update() and commit()
 * return false while no user name is set.
 */
#include "player/PlayerData.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "lprintf.hpp"
#include "player/UserRecords.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/store/KeyValueStore.hpp"

namespace zandrel {

namespace {

using Json = PlayerData::Json;
constexpr int64_t MONEY_MAX = ProfileRecord::MONEY_MAX;

// Forces a balance into 0 to MONEY_MAX: -5 becomes 0, and a sum past the ceiling becomes the
// ceiling.
int64_t money(int64_t value) { return std::clamp<int64_t>(value, 0, MONEY_MAX); }

// Stops at the largest int instead of wrapping, so the day and the song and album indexes can
// never turn negative by counting up.
int plusOne(int value) { return value < std::numeric_limits<int>::max() ? value + 1 : value; }

bool contains(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

// Adds an id once, keeping the list in ascending numeric order.
bool insertSorted(std::vector<int>& list, int id) {
    // The false for a duplicate matters to callers: they return it from an update, so an id
    // already owned counts as a refused change and nothing is saved.
    if (contains(list, id)) return false;
    list.push_back(id);
    std::sort(list.begin(), list.end());
    return true;
}

// Removes one occurrence and keeps the order of the rest; false when the id is absent, which an
// update treats as a refusal.
template <typename Value>
bool eraseFirst(std::vector<Value>& list, int id) {
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

std::vector<ItemStack>::iterator findItem(std::vector<ItemStack>& items, int id) {
    return std::find_if(items.begin(), items.end(), [id](const ItemStack& s) { return s.id == id; });
}

// The first song or album record with that id.
template <typename List>
auto findById(List& list, int id) {
    return std::find_if(list.begin(), list.end(), [id](const Json& record) {
        auto found = record.find("id");
        // Compares as a double, so a record whose id is stored as 3 or as 3.0 matches 3, while the
        // text "3" does not. Records without an id are passed over.
        return found != record.end() && found->is_number() && found->template get<double>() == id;
    });
}

// The pointer leads into the list itself. It holds only until the list next changes, since an
// append, an erase or a reload can move or destroy the record.
template <typename List>
const Json* recordById(const List& list, int id) {
    auto it = findById(list, id);
    return it == list.end() ? nullptr : &*it;
}

// Reads a number leniently: a missing key or a value of another type gives 0, and a fraction is
// cut toward zero, so 7.9 reads as 7.
int64_t wholeOf(const Json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_number()) return 0;
    return it->is_number_float() ? static_cast<int64_t>(it->get<double>()) : it->get<int64_t>();
}

// As lenient as wholeOf(): anything but a text gives an empty string.
std::string textOf(const Json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

PlayerData::PlayerData(Enforcer)
    : _catalogue(ProfileCatalogue::defaults()) {
    // Registers this profile as the item handler's owner; the destructor takes the registration
    // back.
    ItemHandler::instance().setOwner(this);
}

PlayerData::~PlayerData() {
    // Clears the owner only while it is still this object, so that destroying one profile does not
    // unhook another that registered later.
    if (ItemHandler::instance().owner() == this) ItemHandler::instance().setOwner(nullptr);
}

// --- Lifecycle and transfer ---

std::string PlayerData::storeName(const std::string& userName) {
    static const char* const FIXED[] = {GUEST, UserRecords::USER_DATABASE, UserRecords::LAST_USER, Localization::USER_LANG};
    // Names that already start with "~" are escaped too, otherwise two users could share a store.
    // With the rule, "guest" goes to "~guest", "~guest" goes to "~~guest", and "player1" stays as
    // it is.
    bool escape = !userName.empty() && userName[0] == '~';
    for (const char* fixed : FIXED) escape = escape || userName == fixed;
    return escape ? "~" + userName : userName;
}

void PlayerData::init(const std::string& userName) { load(userName, false); }

void PlayerData::initGuest() { load(GUEST, true); }

// Ends in one of three ways: the stored record is taken over, a new one is begun and saved, or a
// new one is played with saving blocked. The name and store are set before anything is read
// because save() needs both.
void PlayerData::load(const std::string& userName, bool guest) {
    _name = userName;
    _guest = guest;
    _storeName = guest ? std::string(GUEST) : storeName(userName);
    _saveBlocked = false;

    rt::KeyValueStore* kv = rt::KeyValueStore::tryInstance();
    std::string stored;
    auto read = kv ? kv->read(_storeName, INFO_STRING, stored) : rt::KeyValueStore::Read::FAILED;
    // Only a store that answers that the key is absent counts as a new user. A failed read must
    // not come here, since save() would then overwrite a profile that may still exist.
    if (read == rt::KeyValueStore::Read::ABSENT) {
        _record = ProfileRecord{};
        save();
        return;
    }
    // This reason stands for a failed read; when the text was found but could not be parsed, the
    // parse error replaces it below.
    std::string why = kv ? kv->lastError() : "the stores database cannot be opened";
    if (read == rt::KeyValueStore::Read::FOUND) {
        try {
            _record = ProfileRecord::fromLocalForm(stored, _catalogue);
            return;
        } catch (const ProfileError& e) {
            // The copy must be stored before save() runs, because save() writes over the same
            // INFO_STRING key.
            if (auto key = keepAside(stored)) {
                _record = ProfileRecord{};
                save();
                announce(LOC_PROFILE_KEPT_ASIDE, std::string(e.what()) + "; kept as " + *key + ", a new one was begun");
                return;
            }
            why = e.what();
        }
    }
    // The stored record could not be read, or not kept aside: play on a new
    // profile without writing over it.
    _record = ProfileRecord{};
    _saveBlocked = true;
    announce(LOC_PROFILE_NOT_SAVED, why + "; it is left as it is and nothing is saved until the next start");
}

// Copies the unreadable text to a free key of the same store. If "unreadableInfoString" is taken
// it tries ".2", then ".3" and so on, so earlier copies are not overwritten.
std::optional<std::string> PlayerData::keepAside(const std::string& stored) {
    rt::KeyValueStore* kv = rt::KeyValueStore::tryInstance();
    if (!kv) return std::nullopt;
    std::string key = UNREADABLE_INFO_STRING;
    for (int n = 2; kv->has(_storeName, key); ++n) key = std::string(UNREADABLE_INFO_STRING) + "." + std::to_string(n);
    if (!kv->set(_storeName, key, stored)) return std::nullopt;
    return key;
}

// Writes to standard error in any case; the toast appears only if a hook was set before the load.
void PlayerData::announce(const char* toast, const std::string& line) const {
    std::fprintf(stderr, "zandrel: the profile in store %s could not be read (%s)\n", _storeName.c_str(), line.c_str());
    if (_toast) _toast(DisplayableText{toast});
}

bool PlayerData::resetData() {
    return update([](ProfileRecord& r) {
        r = ProfileRecord{};
        return true;
    });
}

bool PlayerData::save() {
    // Inside commit() the outermost call saves once, for the whole action.
    if (_commitDepth > 0) return true;
    // Without a loaded user, or with saving blocked, the store is not touched and the save counts
    // as failed, so the caller rolls its change back.
    rt::KeyValueStore* kv = _name && !_saveBlocked ? rt::KeyValueStore::tryInstance() : nullptr;
    const bool stored = kv && kv->set(_storeName, INFO_STRING, _record.toLocalForm());
    _saveFailed = !stored;
    return stored;
}

// Runs the action one level deeper, then either saves or undoes. A nested commit that succeeds
// leaves the saving, and the queued effects and undos, to the outermost one. A nested commit that
// fails undoes only its own part, and the enclosing action decides by its own result whether the
// rest is kept.
bool PlayerData::commit(const std::function<bool()>& action) {
    _saveFailed = false;
    if (!_name) return false;
    ProfileRecord before = _record;
    // The queue lengths on entry mark where this call's entries begin. With 2 effects queued by
    // the outer action and 1 added here, a failure cuts the queue back to 2.
    const size_t effects = _afterSave.size();
    const size_t undos = _onRollback.size();
    // Counts the level down in its destructor, so the depth is right again even if the action
    // throws. A depth left too high would make later saves report success without writing.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(++d) {}
        ~Depth() { --depth; }
    };
    bool done;
    {
        Depth depth(_commitDepth);
        done = action();
    }
    // The depth here is already back to the caller's, so a value above zero means another commit
    // encloses this one.
    if (done && _commitDepth > 0) return true;
    // At depth zero save() really writes; its failure is handled below exactly like a refused
    // action.
    if (done) done = save();
    if (!done) {
        if (!(_record == before)) _record = std::move(before);
        _afterSave.resize(effects);
        // The undos are taken out of the queue before any runs, so an undo that registers
        // something does not disturb the loop. They run after the record is restored and in
        // reverse order, the latest change undone first.
        std::vector<std::function<void()>> undo(_onRollback.begin() + static_cast<std::ptrdiff_t>(undos), _onRollback.end());
        _onRollback.resize(undos);
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) (*it)();
        return false;
    }
    if (_commitDepth == 0) _onRollback.clear();
    std::vector<std::function<void()>> run;
    // The queue is emptied before the effects run, because an effect may itself start a commit and
    // queue new ones, which would invalidate the iteration.
    run.swap(_afterSave);
    for (auto& effect : run) effect();
    return true;
}

void PlayerData::onRollback(std::function<void()> undo) {
    if (_commitDepth > 0) _onRollback.push_back(std::move(undo));
}

void PlayerData::afterCommit(std::function<void()> effect) {
    if (_commitDepth > 0)
        _afterSave.push_back(std::move(effect));
    else
        effect();
}

std::string PlayerData::exportToString(bool compressed) const {
    return compressed ? _record.toLocalForm() : _record.toServerForm();
}

// Parses into a separate record first, so text that cannot be read never touches the one in play.
// Only a complete record is moved in, under the same save and restore as other changes.
bool PlayerData::importFromString(std::string_view text, bool compressed) {
    if (!_name) return refuse();
    ProfileRecord incoming;
    try {
        incoming = compressed ? ProfileRecord::fromLocalForm(text, _catalogue)
                              : ProfileRecord::fromServerForm(text, _catalogue);
    } catch (const ProfileError&) {
        return refuse();
    }
    return update([&](ProfileRecord& r) {
        r = std::move(incoming);
        return true;
    });
}

std::string PlayerData::getLevelName(int level) {
    static const char* const NAMES[] = {"vtStr054", "vtStr337", "vtStr033", "vtStr023", "vtStr181",
                                        "vtStr208", "vtStr384", "vtStr308", "vtStr489", "vtStr274"};
    // Levels count from 1 and the table from 0: level 1 takes the first entry, level 10 the last.
    return level >= 1 && level <= 10 ? NAMES[level - 1] : "";
}

// --- Money, fame and day ---

bool PlayerData::setCash(int64_t value) {
    return update([=](ProfileRecord& r) {
        r.cash = money(value);
        return true;
    });
}

bool PlayerData::setFame(double value) {
    return update([=](ProfileRecord& r) {
        // Clamping would let NaN through, because its comparisons are all false. Infinities need
        // no such test: they end at the limits.
        if (std::isnan(value)) return false;
        r.fame = std::clamp(value, 0.0, ProfileRecord::FAME_MAX);
        return true;
    });
}

std::optional<int64_t> PlayerData::checkInterest() {
    // Taken before the update, which sets the field to zero.
    const int64_t interest = _record.interest;
    const bool stored = update([](ProfileRecord& r) {
        r.interest = 0;
        return true;
    });
    if (!stored) return std::nullopt;
    return interest;
}

// The same test as in moveMoney(), so a caller can learn beforehand why a move would be refused.
// With 10 left below the ceiling, an amount of 10 passes and 11 does not.
bool PlayerData::passesCeiling(int64_t amount, bool toSavings) const {
    return amount > MONEY_MAX - (toSavings ? _record.deposit : _record.cash);
}

bool PlayerData::depositCash(int64_t amount) { return moveMoney(amount, &ProfileRecord::cash, &ProfileRecord::deposit); }

bool PlayerData::withdrawCash(int64_t amount) { return moveMoney(amount, &ProfileRecord::deposit, &ProfileRecord::cash); }

// The member pointers choose the direction, so deposits and withdrawals share one set of checks.
// All are made before either balance changes.
bool PlayerData::moveMoney(int64_t amount, int64_t ProfileRecord::*from, int64_t ProfileRecord::*to) {
    return update([=](ProfileRecord& r) {
        // A balance that would pass the ceiling would eat the excess: such a move is refused.
        if (amount < 0 || amount > r.*from || amount > MONEY_MAX - r.*to) return false;
        r.*from -= amount;
        r.*to += amount;
        return true;
    });
}

bool PlayerData::incrementDay() {
    return update([this](ProfileRecord& r) {
        passDay(r);
        return true;
    });
}

// Changes the record in place and must run inside an update, which saves it. The day goes up
// first, so album ages below are counted from the new day.
void PlayerData::passDay(ProfileRecord& r) {
    r.currentDay = plusOne(r.currentDay);

    // Only what fits under the ceiling is paid, and only that is announced.
    const auto interest = std::min(static_cast<int64_t>(std::trunc(static_cast<double>(r.deposit) * 0.01)),
                                   MONEY_MAX - r.deposit);
    // Adds up over the days until checkInterest() collects it. A deposit of 250 earns 2, since 2.5
    // is cut to a whole number.
    r.interest = money(r.interest + interest);
    r.deposit += interest;

    for (Json& album : r.albumList) {
        int64_t days = int64_t{r.currentDay} - wholeOf(album, "day");
        // Pays every seventh day, from the seventh on: an album from a later
        // day (a copied record) would give week 0 and divide by zero.
        if (days < 7 || days % 7 != 0) continue;
        auto week = static_cast<double>(days / 7);
        // Income falls with the square root of the album's age in weeks and rises with fame. In
        // week 4, with fame 1 and cost 1001, it is 0.5 * 0.51 * 1001 = 255.255, paid as 255.
        double income = (std::sqrt(week) / week) * (0.425 + r.fame * 0.085) * static_cast<double>(wholeOf(album, "cost"));
        auto earned = static_cast<int64_t>(std::clamp(std::trunc(income), 0.0, static_cast<double>(MONEY_MAX)));
        album["sales"] = money(wholeOf(album, "sales") + earned);
        r.cash = money(r.cash + earned);
        // Payments on days 7, 14, 21 and 28 are announced; from day 35 on the income still comes,
        // but without a toast.
        if (days / 7 <= 4) {
            std::string name = textOf(album, "name");
            // Name and amount are captured by value, because within a commit the effect runs after
            // this loop and its album reference are gone.
            afterCommit([this, name, earned] {
                if (_toast) _toast(DisplayableText{LOC_ALBSALES, " '", name, "' ", LOC_ARRIVED, "\n",
                                       lprintf(LOC_EARNED, {{"earning", std::to_string(earned)}}) + "!"});
            });
        }
    }
}

int PlayerData::averageInstrumentLevel() const {
    int sum = 0;
    for (int level : _record.instrumentLevels) sum += level;
    // Whole-number division: levels 1, 1, 1, 1, 1 and 2 average to 1.
    return sum / ProfileRecord::TYPES;
}

// --- Instruments ---

bool PlayerData::obtainInstrument(int id) {
    // The catalogue is asked first, so an unknown id never enters the list.
    return update([&](ProfileRecord& r) { return _catalogue.instrumentType(id) >= 0 && insertSorted(r.instrumentList, id); });
}

bool PlayerData::isInstrumentObtained(int id) const { return contains(_record.instrumentList, id); }

bool PlayerData::removeInstrument(int id) {
    return update([&](ProfileRecord& r) { return eraseFirst(r.instrumentList, id); });
}

bool PlayerData::changeEquippedInstrument(int type, int id) {
    return update([&](ProfileRecord& r) {
        // The ownership check reads _record, which is the same object as r, so it sees earlier
        // changes of the same commit.
        if (type < 0 || type >= ProfileRecord::TYPES || !isInstrumentObtained(id)) return false;
        if (_catalogue.instrumentType(id) != type) return false;
        r.equippedInstruments[type] = id;
        return true;
    });
}

int PlayerData::getEquippedInstrument(int type) const {
    return type >= 0 && type < ProfileRecord::TYPES ? _record.equippedInstruments[type] : -1;
}

bool PlayerData::levelUpInstrument(int type) {
    return update([=](ProfileRecord& r) {
        if (type < 0 || type >= ProfileRecord::TYPES) return false;
        int& level = r.instrumentLevels[type];
        if (level >= ProfileRecord::LEVEL_MAX) return false;
        ++level;
        return true;
    });
}

int PlayerData::getInstrumentLevel(int type) const {
    return type >= 0 && type < ProfileRecord::TYPES ? _record.instrumentLevels[type] : 0;
}

// --- Sounds ---

bool PlayerData::obtainSound(int id) {
    return update([&](ProfileRecord& r) { return _catalogue.isSound(id) && insertSorted(r.soundList, id); });
}

bool PlayerData::isSoundObtained(int id) const { return contains(_record.soundList, id); }

// --- Consumable items ---

bool PlayerData::addToStack(std::vector<ItemStack>& items, int id, int count) {
    if (count <= 0) return false;
    auto it = findItem(items, id);
    if (it != items.end()) {
        // Added in 64 bits and then capped: 2147483640 plus 10 gives 2147483647 rather than a
        // negative count.
        it->n = static_cast<int>(std::min<int64_t>(int64_t{it->n} + count, INT32_MAX));
    } else {
        items.push_back({id, count});
        std::stable_sort(items.begin(), items.end(), [](const ItemStack& a, const ItemStack& b) { return a.id < b.id; });
    }
    return true;
}

bool PlayerData::obtainItem(int id, int count) {
    return update([&](ProfileRecord& r) { return _catalogue.itemCategory(id) >= 0 && addToStack(r.itemList, id, count); });
}

// --- Purchases ---

bool PlayerData::refuse() {
    _saveFailed = false;
    return false;
}

// The change may alter the record before it returns false; the copy taken first undoes that. A
// refused change is never passed to save().
bool PlayerData::update(const std::function<bool(ProfileRecord&)>& change) {
    _saveFailed = false;
    if (!_name) return false;
    ProfileRecord before = _record;
    if (change(_record) && save()) return true;
    // Put back only what changed: records that callers hold stay where they are.
    if (!(_record == before)) _record = std::move(before);
    return false;
}

// The price is taken before the goods are added, and a refusal of the goods brings it back. With
// cash 1000, buying an owned instrument for 300 drops the cash to 700, insertSorted() returns
// false, and the cash is 1000 again.
bool PlayerData::pay(int64_t price, const std::function<bool(ProfileRecord&)>& take) {
    return update([&](ProfileRecord& r) {
        if (price < 0 || price > MONEY_MAX || price > r.cash) return false;
        r.cash -= price;
        return take(r);
    });
}

bool PlayerData::earn(int64_t value, const std::function<bool(ProfileRecord&)>& give) {
    return update([&](ProfileRecord& r) {
        // A sale that would pass the ceiling would lose the excess: it is refused.
        if (value < 0 || value > MONEY_MAX - r.cash) return false;
        r.cash += value;
        return give(r);
    });
}

bool PlayerData::buyItem(int id, int count, int64_t unitPrice) {
    if (count <= 0 || unitPrice < 0 || unitPrice > MONEY_MAX || _catalogue.itemCategory(id) < 0) return refuse();
    // Both factors fit in 32 bits, so the product cannot wrap in 64.
    return pay(unitPrice * count, [&](ProfileRecord& r) { return addToStack(r.itemList, id, count); });
}

bool PlayerData::buyInstrument(int id, int64_t price) {
    if (_catalogue.instrumentType(id) < 0) return refuse();
    return pay(price, [&](ProfileRecord& r) { return insertSorted(r.instrumentList, id); });
}

bool PlayerData::buySound(int id, int64_t price) {
    if (!_catalogue.isSound(id)) return refuse();
    return pay(price, [&](ProfileRecord& r) { return insertSorted(r.soundList, id); });
}

bool PlayerData::sellInstrument(int id, int64_t value) {
    if (!isInstrumentObtained(id)) return refuse();
    const int type = _catalogue.instrumentType(id);
    // Every type keeps the model it plays.
    if (type >= 0 && type < ProfileRecord::TYPES && _record.equippedInstruments[type] == id) return refuse();
    return earn(value, [&](ProfileRecord& r) { return eraseFirst(r.instrumentList, id); });
}

bool PlayerData::sellItem(int id, int count, int64_t unitValue) {
    // The count is checked here because takeFromStack() accepts more than the stack holds, and the
    // sale would then pay for goods that are not there.
    if (count <= 0 || count > getItemCountById(id) || unitValue < 0 || unitValue > MONEY_MAX) return refuse();
    // Both factors fit in 32 bits, so the product cannot wrap in 64.
    return earn(unitValue * count, [&](ProfileRecord& r) { return takeFromStack(r, id, count); });
}

bool PlayerData::takeFromStack(ProfileRecord& record, int id, int count) {
    auto& items = record.itemList;
    auto it = findItem(items, id);
    if (it == items.end() || count <= 0) return false;
    // A count equal to or above the stack removes it whole: 3 minus 2 leaves 1, while 3 minus 5
    // erases the entry. No stack of zero is left behind.
    if (int64_t{it->n} - count > 0) {
        it->n -= count;
        return true;
    }
    items.erase(it);
    // An item that is used up must not stay equipped, so its slot goes back to -1, the mark of an
    // empty slot.
    for (int& slot : record.equippedItems) {
        if (slot == id) {
            slot = -1;
            break;
        }
    }
    return true;
}

bool PlayerData::removeItem(int id, int count) {
    return update([&](ProfileRecord& r) { return takeFromStack(r, id, count); });
}

bool PlayerData::equipItem(int id) {
    // The category doubles as the slot index, so equipping a second item of the same category
    // replaces the first.
    const int category = _catalogue.itemCategory(id);
    return update([&](ProfileRecord& r) {
        if (getItemCountById(id) <= 0 || category < 0 || category >= ProfileRecord::ITEM_SLOTS) return false;
        r.equippedItems[category] = id;
        return true;
    });
}

bool PlayerData::unequipItem(int id) {
    return update([&](ProfileRecord& r) {
        // Empty slots hold -1, so without this check an id of -1 would match one and report
        // success.
        if (id < 0) return false;
        for (int& slot : r.equippedItems) {
            if (slot == id) {
                slot = -1;
                return true;
            }
        }
        return false;
    });
}

int PlayerData::getEquippedItem(int category) const {
    return category >= 0 && category < ProfileRecord::ITEM_SLOTS ? _record.equippedItems[category] : -1;
}

int PlayerData::getItemCountById(int id) const {
    for (const ItemStack& stack : _record.itemList) {
        if (stack.id == id) return stack.n;
    }
    return 0;
}

// --- Achievements ---

bool PlayerData::obtainAchievement(int id) {
    return update([&](ProfileRecord& r) { return _catalogue.isAchievement(id) && insertSorted(r.achievementList, id); });
}

bool PlayerData::isAchievementObtained(int id) const { return contains(_record.achievementList, id); }

bool PlayerData::addUnpublishedAchievement(int id) {
    return update([&](ProfileRecord& r) {
        // This list keeps the order in which ids were added, unlike the sorted lists, so
        // duplicates are refused here by hand.
        if (!_catalogue.isAchievement(id) || contains(r.unpublishedAchievements, id)) return false;
        r.unpublishedAchievements.push_back(id);
        return true;
    });
}

bool PlayerData::removeUnpublishedAchievement(int id) {
    return update([&](ProfileRecord& r) { return eraseFirst(r.unpublishedAchievements, id); });
}

// --- Songs ---

bool PlayerData::saveSongData(const Json& song) {
    try {
        ProfileRecord::checkSong(song, _catalogue);
    } catch (const ProfileError&) {
        return refuse();
    }
    const int id = static_cast<int>(wholeOf(song, "id"));
    // The song and the rewards of the assignments it completes, in one save.
    return commit([&] {
        bool added = false;
        const bool kept = update([&](ProfileRecord& r) {
            auto stored = findById(r.songList, id);
            if (stored != r.songList.end()) {
                *stored = song;
                return true;
            }
            r.songList.push_back(song);
            r.availableSongIndex = plusOne(r.availableSongIndex);
            added = true;
            return true;
        });
        // Only an appended song is reported; saving over an existing one changes no assignment.
        // The reports run inside the commit, so profile changes made by the hook share the song's
        // save and are undone with it.
        if (added && _assignmentReport) {
            _assignmentReport(4, 0);
            _assignmentReport(11, 1);
            _assignmentReport(18, 1);
        }
        return kept;
    });
}

bool PlayerData::deleteSongByID(int id) {
    return update([&](ProfileRecord& r) {
        auto it = findById(r.songList, id);
        if (it == r.songList.end()) return false;
        r.songList.erase(it);
        return true;
    });
}

const Json* PlayerData::getSongDataById(int id) const { return recordById(_record.songList, id); }

bool PlayerData::isSongPublished(int id) const {
    const Json* song = getSongDataById(id);
    if (!song) return false;
    auto published = song->find("published");
    // A missing key or a value that is not a boolean counts as unpublished.
    return published != song->end() && published->is_boolean() && published->get<bool>();
}

bool PlayerData::setSongToPublished(int id) {
    return update([&](ProfileRecord& r) {
        auto it = findById(r.songList, id);
        if (it == r.songList.end()) return false;
        (*it)["published"] = true;
        return true;
    });
}

// --- Albums ---

bool PlayerData::saveAlbumData(const Json& album) {
    try {
        ProfileRecord::checkAlbum(album);
    } catch (const ProfileError&) {
        return refuse();
    }
    return update([&](ProfileRecord& r) {
        addAlbum(r, album);
        return true;
    });
}

// Expects an album that passed checkAlbum(), since at() throws when "songs" is missing. It only
// changes the record, so callers run it inside an update.
void PlayerData::addAlbum(ProfileRecord& r, const Json& album) {
    r.albumList.push_back(album);
    for (const Json& song : album.at("songs")) r.usedSongIDs.push_back(static_cast<int>(wholeOf(song, "id")));
    r.availableAlbumIndex = plusOne(r.availableAlbumIndex);
}

bool PlayerData::buyAlbum(const Json& album, int64_t price) {
    try {
        ProfileRecord::checkAlbum(album);
    } catch (const ProfileError&) {
        return refuse();
    }
    // Songs are compared with those of earlier albums before any money moves. saveAlbumData()
    // makes no such check.
    for (const Json& song : album.at("songs"))
        if (contains(_record.usedSongIDs, static_cast<int>(wholeOf(song, "id")))) return refuse();
    return pay(price, [&](ProfileRecord& r) {
        addAlbum(r, album);
        return true;
    });
}

const Json* PlayerData::getAlbumDataById(int id) const { return recordById(_record.albumList, id); }

// --- Tutorials ---

bool PlayerData::isTutorialFirstTime(const std::string& key) {
    // Only the presence of the key counts, not the value stored under it.
    if (_record.tutorial.contains(key)) return false;
    update([&](ProfileRecord& r) {
        r.tutorial[key] = true;
        return true;
    });
    return true;
}

// --- The server client's view ---

std::string PlayerData::ServerView::name() const { return _profile.name().value_or(""); }

std::string PlayerData::ServerView::serverForm() const { return _profile.exportToString(false); }

std::optional<ServerProfile::Song> PlayerData::ServerView::song(int songId) const {
    const Json* record = _profile.getSongDataById(songId);
    if (!record) return std::nullopt;
    // The name falls back to an empty text, whereas at() throws if the record has no "array".
    return Song{textOf(*record, "name"), songId, record->at("array")};
}

ServerProfile::Summary PlayerData::ServerView::summary() const {
    return Summary{_profile.cash(), _profile.deposit(), _profile.fame(), _profile.averageInstrumentLevel()};
}


}  // namespace zandrel
