// An allocation nobody catches ends the program with the out-of-memory
// word on standard error (no display here, so no box) and the status the
// program chose, from whichever thread it failed on; any other exception
// nobody catches still aborts as before.
#include "engine/crash/OutOfMemory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

// A real allocation that fails stops the sanitizers first: the throw
// stands for it.
void Allocates() { throw std::bad_alloc(); }
void (*volatile gAllocates)() = &Allocates;

void AllocatesInANoexceptFunction() noexcept { gAllocates(); }

TEST(OutOfMemoryDeathTest, AnAllocationNobodyCatchesEndsWithTheWordAndTheStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string word = std::string(Jorl::kOutOfMemoryCaption) + ": The game has run out of memory";
    EXPECT_EXIT(
        {
            Jorl::InstallOutOfMemoryExit(3);
            std::thread([] { throw std::bad_array_new_length(); }).join();
        },
        testing::ExitedWithCode(3), word);
    // On the test's own thread, where nothing may throw past the function.
    EXPECT_EXIT(
        {
            Jorl::InstallOutOfMemoryExit(7);
            AllocatesInANoexceptFunction();
        },
        testing::ExitedWithCode(7), word);
}

TEST(OutOfMemoryDeathTest, OtherExceptionsNobodyCatchesStillAbort)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Jorl::InstallOutOfMemoryExit(3);
            std::thread([] { throw std::runtime_error("not memory"); }).join();
        },
        testing::KilledBySignal(SIGABRT), "not memory");
}

} // namespace
