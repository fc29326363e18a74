#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/audio/AudioStream.hpp"

namespace rt {

// The thread that keeps every live stream decoded ahead of its play. It holds
// streams weakly: one that nobody plays or keeps ready any more is dropped.
// Started by the first stream; stop() ends and joins it (a later add starts it again).
class StreamDecoder {
public:
    StreamDecoder() = default;
    ~StreamDecoder() { stop(); }
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    void add(const std::shared_ptr<AudioStream>& stream);
    void stop();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::weak_ptr<AudioStream>> streams_;
    bool stopping_ = false;
    bool woken_ = false;
    std::thread thread_;
};

}  // namespace rt
