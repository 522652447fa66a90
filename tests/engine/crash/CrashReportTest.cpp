// The report text and the dump, made from synthetic snapshots.
#include "engine/crash/CrashDump.h"
#include "engine/crash/CrashReport.h"
#include "engine/crash/CrashText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Jorl {
namespace {

using Platform::CrashKind;
using Platform::CrashRecord;

// Tests the crash report and dump formatters and their text helpers on a hand-filled CrashRecord
// instead of a real crash. MakeRecord builds a record with two modules, three frames and two
// register lines. Format runs FormatCrashReport into fixed-size buffers, checks that the report
// buffer did not overflow, and returns the report and the window title as strings. FakeSymbols
// answers lookups for one address range and records every query, so the tests can check which
// frames get names and how they were asked. The expected strings pin the exact CR LF layout, hex
// widths and spacing.
void SetPath(Platform::CrashModule& m, const char* path) { std::strncpy(m.mPath, path, sizeof m.mPath - 1); }

// A fault in "game" at segment 2 offset 0x234, a frame in libc and one in
// no module, 32-bit wide registers on two lines.
std::unique_ptr<CrashRecord> MakeRecord()
{
    auto r = std::make_unique<CrashRecord>();
    r->mSignal = 11;
    r->mCode = 1;
    r->mSignalName = "SIGSEGV";
    r->mKind = CrashKind::AccessViolation;
    r->mFaultAddress = 0x10;
    r->mPc = 0x401234;
    r->mThreadId = 0x1A2B;
    r->mModuleCount = 2;
    r->mModules[0].mStart = 0x400000;
    r->mModules[0].mEnd = 0x500000;
    r->mModules[0].mBias = 0x400000;
    SetPath(r->mModules[0], "/opt/game/bin/game");
    r->mModules[1].mStart = 0x7F0000000000;
    r->mModules[1].mEnd = 0x7F0000100000;
    r->mModules[1].mBias = 0x7F0000000000;
    SetPath(r->mModules[1], "/lib/libc.so.6");
    // The first field picks the module by index: frame 1 uses 1 and is printed with libc.so.6.
    r->mWhere = {0, 2, 0x234};
    r->mUnwound = true;
    r->mFrameCount = 3;
    r->mFrames[0] = {0x401234, 0x7FFC0010, {0, 2, 0x234}};
    r->mFrames[1] = {0x7F0000001100, 0x7FFC0040, {1, 2, 0x100}};
    // An empty location prints as 0000:00000000 followed by an empty module name, as the expected
    // reports show.
    r->mFrames[2] = {0x999, 0x7FFC0080, {}};
    r->mRegisterLineCount = 2;
    // The line lengths split the five registers in order, two on the first line and three on the
    // second.
    r->mRegisterLineLength[0] = 2;
    r->mRegisterLineLength[1] = 3;
    r->mRegisters[0] = {"EAX", 0x10, 8, 1};
    r->mRegisters[1] = {"EBX", 0x20, 8, 1};
    r->mRegisters[2] = {"EIP", 0x401234, 8, 1};
    r->mRegisters[3] = {"ESP", 0x7FFC0000, 8, 1};
    // EBP's last field is 2 where the others have 1; the report puts two spaces before it and the
    // dump puts one.
    r->mRegisters[4] = {"EBP", 0x7FFC0010, 8, 2};
    std::strcpy(r->mSystemName, "Linux");
    std::strcpy(r->mSystemRelease, "6.1.0");
    std::strcpy(r->mSystemVersion, "#1 SMP");
    std::strcpy(r->mMachine, "x86_64");
    return r;
}

struct Formatted {
    std::string mReport;
    std::string mTitle;
};

// The 16384-byte buffer is large enough for these records, and the overflow check makes a
// truncated report fail the test instead of comparing as a shorter string; the title buffer is not
// checked.
Formatted Format(const CrashRecord& r, const CrashReportOptions& options)
{
    FixedCrashText<16384> report;
    FixedCrashText<64> title;
    FormatCrashReport(r, options, report, title);
    EXPECT_FALSE(report.Overflowed());
    return {std::string(report.Data(), report.Length()), std::string(title.Data(), title.Length())};
}

// Knows one function; records how it was asked.
class FakeSymbols : public CrashSymbols {
public:
    mutable std::vector<std::pair<uintptr_t, bool>> mAsked;
    // Only pcs in [0x401200, 0x401300) get a name, with the displacement counted from 0x401200:
    // the fault pc 0x401234 gives Game::Update() with displacement 0x34, printed as "+34".
    bool Lookup(uintptr_t pc, bool returnAddress, CrashText& name, uint64_t& displacement) const override
    {
        mAsked.push_back({pc, returnAddress});
        if (pc < 0x401200 || pc >= 0x401300)
            return false;
        name.Append("Game::Update()");
        displacement = pc - 0x401200;
        return true;
    }
};

// The shared end of the plain reports: a blank line, the register lines, a blank line, and the
// system line built from the name, release, version and machine.
const char* const kReportTail =
    "\r\n"
    "EAX:00000010 EBX:00000020\r\n"
    "EIP:00401234 ESP:7FFC0000  EBP:7FFC0010\r\n"
    "\r\n"
    "Linux Ver: 6.1.0 #1 SMP x86_64\r\n";

// Without symbols, each frame prints its pc, its frame address and segment:offset, separated by
// two spaces; hex grows past eight digits only when needed, as 7F0000001100 shows.
TEST(CrashReportTest, PlainReportLineByLine)
{
    auto r = MakeRecord();
    Formatted f = Format(*r, CrashReportOptions());
    EXPECT_EQ(f.mReport, std::string("Exception: Access Violation (code 0xc0000005) at address 00401234 in thread 1A2B\r\n"
                                     "Module: game\r\n"
                                     "Logical Address: 0002:00000234\r\n"
                                     "\r\n"
                                     "00401234  7FFC0010  0002:00000234 game\r\n"
                                     "7F0000001100  7FFC0040  0002:00000100 libc.so.6\r\n"
                                     "00000999  7FFC0080  0000:00000000 \r\n") +
                             kReportTail);
    EXPECT_EQ(f.mTitle, "Exception at 0002:00000234");
}

// With symbols the unwound stack puts the frame address before the pc, then a name with a hex
// offset where lookup succeeds and segment:offset plus the module otherwise; the media version
// adds an SDL Ver line after the system line.
TEST(CrashReportTest, NamedStackWithApplication)
{
    auto r = MakeRecord();
    FakeSymbols symbols;
    CrashReportOptions options;
    options.mSymbols = &symbols;
    options.mWithApplication = true;
    options.mMediaVersion = "2.26.5";
    Formatted f = Format(*r, options);
    EXPECT_NE(f.mReport.find("\r\n\r\n"
                             "7FFC0010 00401234 Game::Update()+34\r\n"
                             "7FFC0040 7F0000001100 0002:00000100 libc.so.6\r\n"
                             "7FFC0080 00000999 0000:00000000 \r\n"
                             "\r\n"),
              std::string::npos)
        << f.mReport;
    EXPECT_NE(f.mReport.find("Linux Ver: 6.1.0 #1 SMP x86_64\r\nSDL Ver: 2.26.5\r\n"), std::string::npos);
    // Only the innermost frame is an exact address; the rest are returns.
    ASSERT_EQ(symbols.mAsked.size(), 3u);
    EXPECT_FALSE(symbols.mAsked[0].second);
    EXPECT_TRUE(symbols.mAsked[1].second);
}

// With mUnwound false the plain layout is kept and FakeSymbols is never asked.
TEST(CrashReportTest, FramePointerStackStaysPlainEvenWithSymbols)
{
    auto r = MakeRecord();
    r->mUnwound = false;
    FakeSymbols symbols;
    CrashReportOptions options;
    options.mSymbols = &symbols;
    Formatted f = Format(*r, options);
    EXPECT_NE(f.mReport.find("00401234  7FFC0010  0002:00000234 game\r\n"), std::string::npos);
    EXPECT_TRUE(symbols.mAsked.empty());
}

// With no frames and no register lines, the blank lines around both blocks remain, giving four CR
// LF pairs in a row after the Logical Address line.
TEST(CrashReportTest, AddressInNoModule)
{
    auto r = MakeRecord();
    r->mWhere = {};
    r->mFrameCount = 0;
    r->mRegisterLineCount = 0;
    Formatted f = Format(*r, CrashReportOptions());
    EXPECT_NE(f.mReport.find("\r\nModule: \r\nLogical Address: 0000:00000000\r\n\r\n\r\n\r\nLinux Ver:"), std::string::npos)
        << f.mReport;
    EXPECT_EQ(f.mTitle, "Exception at 0000:00000000");
}

// Only CrashKind::Other falls back to the unknown form, which prints the signal number as the
// code: signal 6 gives "code 0x6".
TEST(CrashReportTest, FirstLineByFault)
{
    struct Case {
        CrashKind mKind;
        int mSignal;
        const char* mLine;
    };
    const Case cases[] = {
        {CrashKind::AccessViolation, 11, "Exception: Access Violation (code 0xc0000005)"},
        {CrashKind::StackOverflow, 11, "Exception: Stack Overflow (code 0xc00000fd)"},
        {CrashKind::Misalignment, 7, "Exception: Data Type Misalignment (code 0x80000002)"},
        {CrashKind::InPageError, 7, "Exception: In Page Error (code 0xc0000006)"},
        {CrashKind::IllegalInstruction, 4, "Exception: Illegal Instruction (code 0xc000001d)"},
        {CrashKind::PrivilegedInstruction, 4, "Exception: Privileged Instruction (code 0xc0000096)"},
        {CrashKind::IntegerDivideByZero, 8, "Exception: Integer Divide by Zero (code 0xc0000094)"},
        {CrashKind::IntegerOverflow, 8, "Exception: Integer Overflow (code 0xc0000095)"},
        {CrashKind::FloatDivideByZero, 8, "Exception: Divide by Zero (code 0xc000008e)"},
        {CrashKind::FloatInvalid, 8, "Exception: Float Invalid Operation (code 0xc0000090)"},
        {CrashKind::FloatSubscript, 8, "Exception: Array Bounds Exceeded (code 0xc000008c)"},
        // No fault of its own (abort): the unknown form with the signal.
        {CrashKind::Other, 6, "Unknown exception: (code 0x6)"},
    };
    for (const Case& c : cases) {
        auto r = MakeRecord();
        r->mKind = c.mKind;
        r->mSignal = c.mSignal;
        Formatted f = Format(*r, CrashReportOptions());
        // Only the text up to the first CR LF is compared; the address and thread come from
        // MakeRecord.
        EXPECT_EQ(f.mReport.substr(0, f.mReport.find("\r\n")), std::string(c.mLine) + " at address 00401234 in thread 1A2B");
    }
}

// Codes are looked up exactly, and a code that is not in the table gives nullptr.
TEST(CrashReportTest, ExceptionNameTable)
{
    EXPECT_STREQ(GetExceptionName(0xC0000005), "Access Violation");
    EXPECT_STREQ(GetExceptionName(0x00000000), "Wait 0");
    EXPECT_STREQ(GetExceptionName(0x80000003), "Breakpoint");
    EXPECT_STREQ(GetExceptionName(0xC000013A), "Ctrl+C Exit");
    EXPECT_EQ(GetExceptionName(0xFFFFFFFF), nullptr); // the table's end mark names nothing
    EXPECT_EQ(GetExceptionName(0xC0000001), nullptr);
}

// The name starts after the last / or backslash, whichever comes later; a trailing separator or an
// empty path gives an empty name.
TEST(CrashReportTest, PathFileName)
{
    EXPECT_STREQ(GetPathFileName("/usr/lib/libc.so.6"), "libc.so.6");
    EXPECT_STREQ(GetPathFileName("C:\\game\\game.exe"), "game.exe");
    EXPECT_STREQ(GetPathFileName("mixed/dir\\name"), "name");
    EXPECT_STREQ(GetPathFileName("plain"), "plain");
    EXPECT_STREQ(GetPathFileName("ends/"), "");
    EXPECT_STREQ(GetPathFileName(""), "");
}

// AppendHex pads with zeros to the given minimum digit count, and a true third argument switches
// to lower case, so 0xABC at width 1 prints "abc"; INT64_MIN must come out with its sign and all
// its digits.
TEST(CrashTextTest, NumbersAndOverflow)
{
    FixedCrashText<64> t;
    t.AppendHex(0, 4).AppendChar(' ').AppendHex(0xABC, 1, true).AppendChar(' ').AppendHex(UINT64_MAX, 8);
    t.AppendChar(' ').AppendDecimal(-42).AppendChar(' ').AppendDecimal(0).AppendChar(' ').AppendDecimal(INT64_MIN);
    EXPECT_EQ(std::string(t.Data()), "0000 abc FFFFFFFFFFFFFFFF -42 0 -9223372036854775808");
    EXPECT_FALSE(t.Overflowed());

    // A FixedCrashText<8> holds seven characters plus the terminator: the append keeps "0123456"
    // and sets the overflow flag, and Clear resets both the flag and the length.
    FixedCrashText<8> small;
    small.Append("0123456789");
    EXPECT_EQ(std::string(small.Data()), "0123456");
    EXPECT_TRUE(small.Overflowed());
    small.Clear();
    EXPECT_EQ(small.Length(), 0u);
    EXPECT_FALSE(small.Overflowed());
}

// The dump uses LF only, full 16-digit addresses, full module paths and single spaces between
// registers, and it ends with the module table.
TEST(CrashDumpTest, DumpLines)
{
    auto r = MakeRecord();
    FixedCrashText<16384> text;
    FormatCrashDump(*r, text);
    std::string dump(text.Data(), text.Length());
    EXPECT_EQ(dump, "Crash dump\n"
                    "Signal: 11 (SIGSEGV) code 1\n"
                    "Exception: Access Violation (code 0xc0000005)\n"
                    "Fault address: 0000000000000010\n"
                    "Address: 0000000000401234 0002:00000234 game\n"
                    "Thread: 1A2B\n"
                    "System: Linux 6.1.0 #1 SMP x86_64\n"
                    "Registers:\n"
                    "EAX:00000010 EBX:00000020\n"
                    "EIP:00401234 ESP:7FFC0000 EBP:7FFC0010\n"
                    "Stack (unwound):\n"
                    "0000000000401234 000000007FFC0010 0002:00000234 /opt/game/bin/game\n"
                    "00007F0000001100 000000007FFC0040 0002:00000100 /lib/libc.so.6\n"
                    "0000000000000999 000000007FFC0080 0000:00000000 \n"
                    "Modules:\n"
                    "0000000000400000-0000000000500000 bias 0000000000400000 /opt/game/bin/game\n"
                    "00007F0000000000-00007F0000100000 bias 00007F0000000000 /lib/libc.so.6\n");
}

} // namespace
} // namespace Jorl
