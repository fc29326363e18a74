#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/event/Connection.hpp"

namespace rt {

// Callbacks in the order added, each with a key (an event type, or 0), each
// ended by the Connection add() returns. Adding or disconnecting while the
// callbacks run is safe: one disconnected meanwhile is not called, one added
// meanwhile waits for the next call; the list itself may be destroyed by a
// callback.
template <typename... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    CallbackList() : state_(std::make_shared<State>()) {}
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    [[nodiscard]] Connection add(Callback callback, int key = 0) {
        uint64_t id = state_->nextId++;
        state_->entries.push_back({id, key, std::move(callback)});
        return Connection(state_, id);
    }

    // Calls the callbacks of the key, in the order added.
    void call(int key, Args... args) {
        std::shared_ptr<State> keep = state_;  // a callback may destroy this list
        std::vector<uint64_t> ids;
        for (const Entry& e : keep->entries)
            if (e.key == key) ids.push_back(e.id);
        for (uint64_t id : ids) {
            auto it = std::find_if(keep->entries.begin(), keep->entries.end(),
                                   [id](const Entry& e) { return e.id == id; });
            if (it == keep->entries.end()) continue;
            Callback copy = it->callback;  // the entry may go while it runs
            copy(args...);
        }
    }

    bool has(int key) const {
        return std::any_of(state_->entries.begin(), state_->entries.end(),
                           [key](const Entry& e) { return e.key == key; });
    }
    bool empty() const { return state_->entries.empty(); }
    size_t size() const { return state_->entries.size(); }
    // Ends every subscription (their connections read as disconnected).
    void clear() { state_->entries.clear(); }

private:
    struct Entry {
        uint64_t id;
        int key;
        Callback callback;
    };
    struct State : Connection::Source {
        std::vector<Entry> entries;
        uint64_t nextId = 1;
        void disconnect(uint64_t id) override {
            std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
        }
        bool connected(uint64_t id) const override {
            return std::any_of(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace rt
