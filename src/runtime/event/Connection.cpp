/*
 * Moves and ends subscriptions, locking the weakly held source only while it is being asked.
 */
#include "runtime/event/Connection.hpp"

#include <utility>

namespace rt {

Connection::Connection(Connection&& other) noexcept
    : source_(std::move(other.source_)), id_(std::exchange(other.id_, 0)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // The subscription held so far ends first; overwriting it would leave its callback
        // registered with no way to remove it.
        disconnect();
        source_ = std::move(other.source_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Connection::disconnect() {
    if (auto source = source_.lock()) source->disconnect(id_);
    source_.reset();
    id_ = 0;
}

bool Connection::connected() const {
    auto source = source_.lock();
    return source && source->connected(id_);
}

}  // namespace rt
