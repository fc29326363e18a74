#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace zandrel {

// Display objects made up front and lent to the owner's lists: taking from an
// empty pool makes one more, which the pool keeps from then on; giving one
// back takes it off its parent. Nothing is allocated while the pool and the
// lists stay within the room reserved for them.
template <class T>
class DisplayPool {
public:
    using Ptr = std::shared_ptr<T>;
    using List = std::vector<Ptr>;

    // `count` idle ones from `make`, with room for as many.
    template <class Make>
    void fill(std::size_t count, Make make) {
        _idle.reserve(count);
        for (std::size_t i = 0; i < count; ++i) _idle.push_back(make());
    }

    // The last idle one, or a new one from `make` when none is idle.
    template <class Make>
    Ptr take(Make make) {
        if (_idle.empty()) return make();
        Ptr object = std::move(_idle.back());
        _idle.pop_back();
        return object;
    }

    void put(Ptr object) {
        object->removeFromParent();
        _idle.push_back(std::move(object));
    }

    // Moves `object` from `list` back to the pool; false when `list` does not hold it.
    bool putBack(List& list, const T* object) {
        auto it = std::find_if(list.begin(), list.end(), [&](const Ptr& p) { return p.get() == object; });
        if (it == list.end()) return false;
        Ptr keep = std::move(*it);
        list.erase(it);
        put(std::move(keep));
        return true;
    }

    // Every one of `list`, last first, back to the pool.
    void putBackAll(List& list) {
        while (!list.empty()) {
            Ptr object = std::move(list.back());
            list.pop_back();
            put(std::move(object));
        }
    }

    // Runs `each` on every idle one, then lets go of them.
    template <class Each>
    void clear(Each each) {
        for (auto& object : _idle) each(*object);
        _idle.clear();
    }

    int idleCount() const { return static_cast<int>(_idle.size()); }

private:
    List _idle;
};

}  // namespace zandrel
