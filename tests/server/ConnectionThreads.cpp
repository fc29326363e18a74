/*
 * Queues the jobs and runs them on threads that are started on demand, up to the limit, and
 * reused.
 */
#include "ConnectionThreads.hpp"

namespace zandrel::testserver {

ConnectionThreads::ConnectionThreads(std::size_t maxThreads) : maxThreads_(maxThreads < 1 ? 1 : maxThreads) {}

ConnectionThreads::~ConnectionThreads() { shutdown(); }

void ConnectionThreads::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // A woken thread counts as idle until it runs, so all waiting jobs are compared: with one
        // idle thread, a second queued job starts another.
        if (jobs_.size() > idle_ && threads_.size() < maxThreads_) threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void ConnectionThreads::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        shuttingDown_ = true;
        threads.swap(threads_);
    }
    wake_.notify_all();
    // Joined without the mutex, which the threads need to finish. A second call finds no threads
    // left.
    for (auto& t : threads) t.join();
}

void ConnectionThreads::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return !jobs_.empty() || shuttingDown_; });
        --idle_;
        // Jobs come first: a thread ends only when the queue is empty.
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace zandrel::testserver
