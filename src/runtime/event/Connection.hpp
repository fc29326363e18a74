#pragma once

#include <cstdint>
#include <memory>

namespace rt {

// One subscription (an event listener, a frame pump, a language-change hook).
// Move-only; it ends the subscription when it is destroyed or disconnect() is
// called. The source is held weakly: a connection that outlives its source is
// simply no longer connected. Empty when default-constructed.
class Connection {
public:
    // What a connection is made against; CallbackList implements it.
    class Source {
    public:
        virtual ~Source() = default;
        virtual void disconnect(uint64_t id) = 0;
        virtual bool connected(uint64_t id) const = 0;
    };

    Connection() = default;
    Connection(std::weak_ptr<Source> source, uint64_t id) : source_(std::move(source)), id_(id) {}
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    // Ends the subscription; safe to call again, from inside the callback
    // itself, and after the source has gone.
    void disconnect();
    bool connected() const;

private:
    std::weak_ptr<Source> source_;
    uint64_t id_ = 0;
};

}  // namespace rt
