/*
 * Drives the Scheduler singleton frame by frame and checks when its jobs and its final callback
 * run. Jobs are queued first, then startProcess supplies the callback.
 */
#include <gtest/gtest.h>

#include "ShellFixture.hpp"

using zandrel::Scheduler;

class SchedulerTest : public ShellFixture {};

TEST_F(SchedulerTest, OneJobAFrameThenTheCallbackOnFrameNPlusOne) {
    struct Case {
        int jobs;
    } cases[] = {{0}, {1}, {3}};
    for (const auto& c : cases) {
        int ran = 0, doneAt = -1, frameNo = 0;
        for (int i = 0; i < c.jobs; ++i) Scheduler::instance().addJob([&] { ++ran; });
        Scheduler::instance().startProcess([&] { doneAt = frameNo; });
        // With 3 jobs, frames 1 to 3 run one each and frame 4 calls back. The limit of 10 ends the
        // loop if the callback never comes.
        while (doneAt < 0 && frameNo < 10) {
            ++frameNo;
            frame();
            EXPECT_EQ(ran, std::min(frameNo, c.jobs)) << c.jobs << " jobs";
        }
        EXPECT_EQ(doneAt, c.jobs + 1) << c.jobs << " jobs";
        EXPECT_FALSE(Scheduler::instance().isRunning());
    }
}

TEST_F(SchedulerTest, JobsAddedWhileRunningAreRunAndASecondStartReplacesTheCallback) {
    int ran = 0;
    bool first = false, second = false;
    Scheduler::instance().addJob([&] {
        ++ran;
        Scheduler::instance().addJob([&] { ++ran; });
    });
    Scheduler::instance().startProcess([&] { first = true; });
    Scheduler::instance().startProcess([&] { second = true; });
    // Frame 1 runs the outer job, frame 2 the one it added, and frame 3 the callback.
    frames(5);
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
}
