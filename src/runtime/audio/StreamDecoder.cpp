#include "runtime/audio/StreamDecoder.hpp"

#include <algorithm>
#include <chrono>

namespace rt {

namespace {
// A second of sound is buffered: waking this often keeps it nearly full.
constexpr auto POLL = std::chrono::milliseconds(10);
}  // namespace

void StreamDecoder::add(const std::shared_ptr<AudioStream>& stream) {
    if (!stream) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A stream made ready and then played is added twice: keep it once.
        bool known = std::any_of(streams_.begin(), streams_.end(), [&](const std::weak_ptr<AudioStream>& s) {
            return !s.owner_before(stream) && !stream.owner_before(s);
        });
        if (!known) streams_.push_back(stream);
        woken_ = true;
        if (!thread_.joinable()) {
            stopping_ = false;
            thread_ = std::thread([this] { run(); });
        }
    }
    wake_.notify_one();
}

void StreamDecoder::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    streams_.clear();
}

void StreamDecoder::run() {
    std::vector<std::shared_ptr<AudioStream>> live;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_for(lock, POLL, [this] { return stopping_ || woken_; });
            if (stopping_) return;
            woken_ = false;
            std::erase_if(streams_, [](const std::weak_ptr<AudioStream>& s) { return s.expired(); });
            live.clear();
            for (const auto& s : streams_)
                if (auto stream = s.lock()) live.push_back(std::move(stream));
        }
        // Round the streams a piece at a time until all are full.
        for (bool busy = true; busy;) {
            busy = false;
            for (const auto& stream : live) busy = stream->decodeAhead() || busy;
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
        }
        // A stream released here is freed on this thread, never the audio thread.
        live.clear();
    }
}

}  // namespace rt
