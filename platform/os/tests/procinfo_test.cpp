/*
 * Checks memory, time and heap figures against known work: allocated blocks, a busy loop, a sleep
 * and a child process. Live figures get lower bounds only, since exact values differ between
 * machines.
 */
#include "platform/os/procinfo.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/os/childprocess.h"

namespace {

TEST(ProcInfo, MemoryAndTimesOfThisProcessAndOfAChild)
{
    // 33,554,432 bytes, which must stay allocated until the memory readings below are done.
    std::vector<char> block(32 << 20, 1);  // touched: resident and private
    EXPECT_GT(ProcInfo::PrivateMemoryBytes(), quint64(32 << 20));
    EXPECT_GT(ProcInfo::PrivateMemoryMB(), 32.0);
    EXPECT_GE(ProcInfo::WorkingSetBytes(), ProcInfo::PrivateMemoryBytes() / 2);
    // volatile keeps the loop from being optimised away, so that processor time adds up to at
    // least 1 ms.
    volatile double x = 0;
    for (int i = 0; i < 20000000; ++i)
        x = x + i * 0.5;
    ProcInfo::TProcessTimes self;
    ASSERT_TRUE(ProcInfo::ProcessTimes(0, self));
    EXPECT_GT(self.userMs + self.kernelMs, 0u);

    TChildProcess child;
    ASSERT_TRUE(child.Start(QStringLiteral(QV_OS_HUNG), {}, QString(), nullptr, nullptr));
    // Gives the child time to load before it is measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GT(ProcInfo::PrivateMemoryBytes(child.Pid()), 0u);
    EXPECT_GE(ProcInfo::WorkingSetBytes(child.Pid()), ProcInfo::PrivateMemoryBytes(child.Pid()));
    ProcInfo::TProcessTimes t;
    EXPECT_TRUE(ProcInfo::ProcessTimes(child.Pid(), t));
    child.Stop();

    // For a pid with no process the answers are 0 and false, not an exception.
    EXPECT_EQ(ProcInfo::PrivateMemoryBytes(999999999), 0u);
    EXPECT_EQ(ProcInfo::WorkingSetBytes(999999999), 0u);
    EXPECT_FALSE(ProcInfo::ProcessTimes(999999999, t));
}

TEST(ProcInfo, MachineFactsAndTheTick)
{
    EXPECT_GE(ProcInfo::ProcessorCount(), 1);
    const quint64 a = ProcInfo::TickMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const quint64 b = ProcInfo::TickMs();
    EXPECT_GE(b - a, 19u);
    // The heap grows by what is allocated (the sanitizer build has its own allocator: no figures).
    const ProcInfo::THeapTotals before = ProcInfo::HeapTotals();
    std::vector<char>* big = new std::vector<char>(8 << 20, 1);
    // Read before the delete. A large block may come from the arena or from a mapping of its own,
    // so the check adds both figures.
    const ProcInfo::THeapTotals during = ProcInfo::HeapTotals();
    delete big;
    if (before.arenaBytes + before.mappedBytes > 0) {
        EXPECT_GE(during.inUseBytes + during.mappedBytes, before.inUseBytes + before.mappedBytes + (8 << 20));
    }
}

} // namespace
