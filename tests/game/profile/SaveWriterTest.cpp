// The writer thread of the players' files: writes run one at a time in the
// order asked for, whichever thread asks and whether it waits or not.
#include "game/profile/SaveWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Writes queued and waited for, mixed, from the thread that asks and from
// a second one: each thread's writes land in its own order, none two at a
// time, and a wait answers its own write's result after every earlier one.
TEST(SaveWriterTest, WritesRunOneAtATimeInTheOrderAskedFor)
{
    SaveWriter writer;
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    auto write = [&](int n) {
        if (running.fetch_add(1) != 0)
            overlapped = true;
        // Slow enough for a later write to be asked for meanwhile.
        std::this_thread::sleep_for(std::chrono::microseconds(n % 7 == 0 ? 2000 : 50));
        {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(n);
        }
        running.fetch_sub(1);
    };
    std::thread other([&] {
        for (int n = 1000; n < 1040; ++n)
            writer.Queue([&, n] { write(n); });
    });
    for (int n = 0; n < 60; ++n) {
        if (n % 10 == 9) {
            const bool result = writer.Run([&, n] {
                write(n);
                return n % 20 == 9;
            });
            EXPECT_EQ(result, n % 20 == 9) << n;
            // Everything this thread asked for before is written.
            std::lock_guard<std::mutex> lock(mutex);
            int mine = 0;
            for (int done : order)
                mine += done < 1000 ? 1 : 0;
            EXPECT_EQ(mine, n + 1);
        } else {
            writer.Queue([&, n] { write(n); });
        }
    }
    other.join();
    writer.Finish();
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 100u);
    int lastMine = -1, lastOther = 999;
    for (int n : order) {
        int& last = n < 1000 ? lastMine : lastOther;
        EXPECT_GT(n, last);
        last = n;
    }
}

// A write that waits for a write of its own (a save that writes the list
// first) runs it at once instead of waiting for itself; the writer takes
// work again after every finish.
TEST(SaveWriterTest, AWriteThatWaitsOnTheWriterRunsAtOnce)
{
    SaveWriter writer;
    std::vector<std::string> done;
    for (int round = 0; round < 3; ++round) {
        writer.Queue([&] {
            EXPECT_TRUE(writer.OnWriterThread());
            EXPECT_TRUE(writer.Run([&] {
                done.push_back("inner");
                return true;
            }));
            done.push_back("outer");
        });
        EXPECT_FALSE(writer.OnWriterThread());
        EXPECT_FALSE(writer.Run([&] {
            done.push_back("waited");
            return false;
        }));
        writer.Finish();
    }
    EXPECT_EQ(done, (std::vector<std::string>{"inner", "outer", "waited", "inner", "outer", "waited", "inner",
                                              "outer", "waited"}));
}

// A system at its limit gives no thread: the writes run on the thread that
// asks, in the order asked for, a write that waits on the writer still
// runs at once, and the writer takes a thread again once one is given.
TEST(SaveWriterTest, WithoutAThreadTheCallerWritesInOrder)
{
    SaveWriter writer;
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::string> done;
    Jorl::Platform::SetThreadStartsRefusedForTests(true);
    writer.Queue([&] {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_TRUE(writer.OnWriterThread());
        writer.Queue([&] { done.push_back("queued by a write"); });
        EXPECT_TRUE(writer.Run([&] {
            done.push_back("inner");
            return true;
        }));
        done.push_back("outer");
    });
    EXPECT_FALSE(writer.OnWriterThread());
    EXPECT_TRUE(writer.Run([&] {
        done.push_back("waited");
        return true;
    }));
    writer.Finish();
    Jorl::Platform::SetThreadStartsRefusedForTests(false);
    std::thread::id ranOn;
    writer.Queue([&] { ranOn = std::this_thread::get_id(); });
    writer.Finish();
    EXPECT_EQ(done, (std::vector<std::string>{"inner", "outer", "queued by a write", "waited"}));
    EXPECT_NE(ranOn, caller);
}

// A write that throws (out of memory building a file, say) is a write that
// failed: the program goes on, the failure is told with the exception's
// words, a write waited for answers false, and the writes after it run.
TEST(SaveWriterTest, AWriteThatThrowsIsAFailedWrite)
{
    std::vector<std::string> failures;
    std::vector<int> done;
    SaveWriter writer([&](const std::string& why) { failures.push_back(why); });
    writer.Queue([&] { done.push_back(1); });
    writer.Queue([] { throw std::runtime_error("disk on fire"); });
    writer.Queue([&] { done.push_back(2); });
    EXPECT_FALSE(writer.Run([]() -> bool { throw 7; }));
    EXPECT_TRUE(writer.Run([&] {
        done.push_back(3);
        return true;
    }));
    writer.Finish();
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(failures, (std::vector<std::string>{"disk on fire", "unknown error"}));
}

} // namespace
