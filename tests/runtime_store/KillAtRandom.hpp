#pragma once

// Runs a piece of work in a child process, again and again, and kills each
// child at a random moment once it has said it is under way: for tests of
// what a kill leaves in the stores.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "runtime/store/KeyValueStore.hpp"

// work(kill, ready): the child's loop; it calls ready() once its first change
// is stored, and never returns. check(kill): the parent's look at what the
// kill left. The process-wide store is closed around each fork, so both sides
// open it afresh.
inline void killAtRandom(int kills, unsigned seed, int maxMicros,
                         const std::function<void(int kill, const std::function<void()>& ready)>& work,
                         const std::function<void(int kill)>& check) {
    std::mt19937 random(seed);
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(kill);
        rt::KeyValueStore::resetInstance();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            bool told = false;
            work(kill, [&] {
                if (told) return;
                told = true;
                [[maybe_unused]] ssize_t n = ::write(fds[1], "r", 1);
            });
            ::_exit(0);
        }
        ::close(fds[1]);
        char ready = 0;
        ASSERT_EQ(::read(fds[0], &ready, 1), 1) << "the child stored a first change";
        ::close(fds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, maxMicros)(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        check(kill);
        if (::testing::Test::HasFatalFailure()) return;
    }
}
