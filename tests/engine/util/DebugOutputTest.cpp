/*
 * Checks small debug helpers. It covers DirectX error names with their hexadecimal fallback,
 * wide-format text sent to a replaceable sink as UTF-8, and a recursive critical section with its
 * per-thread holder query. It also covers the leak report file an allocation table writes. Tests
 * that install a sink set it back to nullptr when done, so later output is not captured.
 */
#include "engine/util/CriticalSection.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/DirectXErrors.h"
#include "engine/util/LeakReport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace Jorl;

TEST(DirectXErrorsTest, NamesAndHexadecimalFallback)
{
    struct Case {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0x887601C2u, "DDERR_SURFACELOST"},  {0x88780096u, "DSERR_BUFFERLOST"},
        {0x80070057u, "DDERR_INVALIDPARAMS"}, {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80004005u, "DSERR_GENERIC"},       {0x88760818u, "D3DERR_WRONGTEXTUREFORMAT"},
        {0x887602BCu, "D3DERR_BADMAJORVERSION"}, {0u, "0"},
        {0x12345u, "12345"},                  {0x8876FFFFu, "8876ffff"},
    };
    // Codes without a name come out as lowercase hex with no prefix or padding, so 0 gives "0".
    for (const auto& c : cases)
        EXPECT_EQ(GetDirectXErrorName(c.code), c.name);
}

TEST(DebugOutputTest, FormatsWideTextThroughTheSink)
{
    std::string seen;
    SetDebugSink([&](const std::string& s) { seen += s; });
    OutputDebugFormat(L"%s: %d\n", L"caf\u00e9", 3);
    SetDebugSink(nullptr);
    // é is written as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(seen, "caf\xc3\xa9: 3\n");
}

// The section also knows whether the calling thread holds it, through
// re-entry, and never takes another thread for its holder.
TEST(CriticalSectionTest, IsRecursiveAndExcludesOtherThreads)
{
    CriticalSection cs;
    bool otherSawItHeld = false;
    // Runs a probe on a fresh thread and joins it before returning, so got and otherSawItHeld are
    // read only after the thread has finished.
    auto otherThreadGetsIt = [&] {
        bool got = false;
        std::thread t([&] {
            // Before it tries, the other thread must not be reported as the holder.
            otherSawItHeld = otherSawItHeld || cs.HeldByThisThread();
            got = cs.TryEnter();
            if (got) {
                // Once it has entered, it must be reported as the holder.
                otherSawItHeld = otherSawItHeld || !cs.HeldByThisThread();
                cs.Leave();
            }
        });
        t.join();
        return got;
    };
    EXPECT_FALSE(cs.HeldByThisThread());
    {
        SectionLock outer(cs);
        {
            SectionLock inner(cs); // the holder may re-enter
            EXPECT_TRUE(cs.HeldByThisThread());
            EXPECT_FALSE(otherThreadGetsIt());
        }
        EXPECT_TRUE(cs.HeldByThisThread()) << "still held once";
        EXPECT_FALSE(otherThreadGetsIt());
    }
    EXPECT_FALSE(cs.HeldByThisThread());
    EXPECT_TRUE(otherThreadGetsIt());
    EXPECT_FALSE(otherSawItHeld) << "the other thread held it only while it had it";
    EXPECT_FALSE(cs.HeldByThisThread()) << "the other thread's turn left no holder behind";
}

TEST(LeakReportTest, EmptyAndRecordedTables)
{
    char tmpl[] = "/tmp/jorl-leaks-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string folder = tmpl;
    // Discards debug output while the reports are written.
    SetDebugSink([](const std::string&) {});

    AllocationTable table;
    table.WriteLeakReport(folder);
    std::stringstream empty;
    empty << std::ifstream(folder + "/mem_leaks.txt").rdbuf();
    std::string text = empty.str();
    EXPECT_EQ(text.rfind("Memory Leak Report for ", 0), 0u);
    // The empty report ends with a rule of 59 dashes and a zero total.
    std::string tail = "\n\n" + std::string(59, '-') + "\nTotal Unfreed: 0 bytes (0KB)\n\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    table.Add(0x10, {1, "a.cpp", 5});
    table.Add(0x20, {2048, "b.cpp", 7});
    table.WriteLeakReport(folder);
    std::stringstream two;
    two << std::ifstream(folder + "/mem_leaks.txt").rdbuf();
    EXPECT_NE(two.str().find("a.cpp(5) : Leak 1 byte\nb.cpp(7) : Leak 2048 bytes\n"), std::string::npos);
    // 1 + 2048 = 2049 bytes, shown as 2KB.
    EXPECT_NE(two.str().find("Total Unfreed: 2049 bytes (2KB)\n"), std::string::npos);

    table.mTrackAllocations = false; // off: nothing written
    // The earlier file is removed first, so its absence afterward proves nothing was written.
    std::remove((folder + "/mem_leaks.txt").c_str());
    table.WriteLeakReport(folder);
    EXPECT_FALSE(std::ifstream(folder + "/mem_leaks.txt").good());
    SetDebugSink(nullptr);
    // Removes the temporary folder.
    std::system(("rm -rf '" + folder + "'").c_str());
}
