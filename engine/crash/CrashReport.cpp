/*
 * Turns a CrashRecord into the text report and its title without allocating, so the signal handler
 * and the follow-up thread share it. GetExceptionCode maps the fault kind to an exception code,
 * GetExceptionName names that code from a fixed table, and FormatCrashReport writes the exception
 * line, module and logical address, then the stack, registers and system lines. Frames get the
 * named form only when a symbol lookup is given and the stack was unwound; otherwise each frame
 * shows segment:offset and the module's file name. Every report line ends in "\r\n".
 */
#include "engine/crash/CrashReport.h"

namespace Jorl {
namespace {

// One table entry: an exception code and the name shown for it.
struct ExceptionName {
    uint32_t mCode;
    const char* mName;
};

// Looked up in this order; the first match wins.
constexpr ExceptionName kExceptionNames[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
};

// Section with at least four hex digits, offset with at least eight: section 1 at offset 0x2A30
// gives "0001:00002A30".
void AppendLocation(CrashText& out, const Platform::CrashLocation& where)
{
    out.AppendHex(uint64_t(where.mSection), 4).AppendChar(':').AppendHex(where.mOffset, 8);
}

// An index outside the record's modules gives "", so callers can append the result without a
// check.
const char* ModuleName(const Platform::CrashRecord& r, const Platform::CrashLocation& where)
{
    if (where.mModule < 0 || where.mModule >= r.mModuleCount)
        return "";
    return GetPathFileName(r.mModules[where.mModule].mPath);
}

// Frame-pointer form: pc, frame, segment:offset and module.
void AppendPlainFrame(CrashText& out, const Platform::CrashRecord& r, const Platform::CrashFrame& f)
{
    // Eight digits is a minimum; a 64-bit address simply prints wider and shifts the columns.
    out.AppendHex(f.mPc, 8).Append("  ").AppendHex(f.mFrame, 8).Append("  ");
    AppendLocation(out, f.mWhere);
    out.AppendChar(' ').Append(ModuleName(r, f.mWhere)).Append("\r\n");
}

// Named form: frame, pc, then name+displacement. The lookup appends the name straight into out;
// mark keeps the length from before, so a lookup that reports success but adds nothing still falls
// back to segment:offset and module.
void AppendNamedFrame(CrashText& out, const Platform::CrashRecord& r, const Platform::CrashFrame& f, bool returnAddress,
                      const CrashSymbols& symbols)
{
    out.AppendHex(f.mFrame, 8).AppendChar(' ').AppendHex(f.mPc, 8).AppendChar(' ');
    size_t mark = out.Length();
    uint64_t displacement = 0;
    if (symbols.Lookup(f.mPc, returnAddress, out, displacement) && out.Length() > mark) {
        // The displacement has no padding: 0x1F prints "+1F".
        out.Append("+").AppendHex(displacement, 1).Append("\r\n");
        return;
    }
    AppendLocation(out, f.mWhere);
    out.AppendChar(' ').Append(ModuleName(r, f.mWhere)).Append("\r\n");
}

} // namespace

// Each fault kind maps to one fixed code; CrashKind::Other breaks out of the switch and uses the
// signal number, so signal 6 gives code 6.
uint32_t GetExceptionCode(const Platform::CrashRecord& record)
{
    using Platform::CrashKind;
    switch (record.mKind) {
    case CrashKind::AccessViolation: return 0xC0000005;
    case CrashKind::StackOverflow: return 0xC00000FD;
    case CrashKind::Misalignment: return 0x80000002;
    case CrashKind::InPageError: return 0xC0000006;
    case CrashKind::IllegalInstruction: return 0xC000001D;
    case CrashKind::PrivilegedInstruction: return 0xC0000096;
    case CrashKind::IntegerDivideByZero: return 0xC0000094;
    case CrashKind::IntegerOverflow: return 0xC0000095;
    case CrashKind::FloatDivideByZero: return 0xC000008E;
    case CrashKind::FloatOverflow: return 0xC0000091;
    case CrashKind::FloatUnderflow: return 0xC0000093;
    case CrashKind::FloatInexact: return 0xC000008F;
    case CrashKind::FloatInvalid: return 0xC0000090;
    case CrashKind::FloatSubscript: return 0xC000008C;
    case CrashKind::Other: break;
    }
    return uint32_t(record.mSignal);
}

const char* GetExceptionName(uint32_t code)
{
    // A linear scan in table order; nullptr for a code not in the table.
    for (const auto& e : kExceptionNames)
        if (e.mCode == code)
            return e.mName;
    return nullptr;
}

// Both separators count, so "C:\\game/bin\\app.exe" gives "app.exe"; a path ending in a separator
// gives "", and a null path gives "".
const char* GetPathFileName(const char* path)
{
    const char* name = path;
    for (const char* p = path; p && *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name ? name : "";
}

void FormatSystemVersions(const Platform::CrashRecord& r, const CrashReportOptions& options, CrashText& out)
{
    // An empty system name prints as "System"; empty version and machine fields are left out with
    // their spaces.
    out.Append(r.mSystemName[0] ? r.mSystemName : "System").Append(" Ver: ").Append(r.mSystemRelease);
    if (r.mSystemVersion[0])
        out.AppendChar(' ').Append(r.mSystemVersion);
    if (r.mMachine[0])
        out.AppendChar(' ').Append(r.mMachine);
    out.Append("\r\n");
    // The media line needs all three: an application, a non-null version and a non-empty one.
    if (options.mWithApplication && options.mMediaVersion && options.mMediaVersion[0])
        out.Append("SDL Ver: ").Append(options.mMediaVersion).Append("\r\n");
}

void FormatCrashReport(const Platform::CrashRecord& r, const CrashReportOptions& options, CrashText& report,
                       CrashText& title)
{
    uint32_t code = GetExceptionCode(r);
    // A signal number is no exception code, even where the table has a
    // small code of the same value.
    const char* name = r.mKind == Platform::CrashKind::Other ? nullptr : GetExceptionName(code);
    // Both branches end in " (code 0x" so the code and address that follow line up the same way.
    if (name)
        report.Append("Exception: ").Append(name).Append(" (code 0x");
    else
        report.Append("Unknown exception: (code 0x");
    // The code is lower-case hex without padding (e.g. "c0000005"); the pc has at least eight
    // digits.
    report.AppendHex(code, 1, true).Append(") at address ").AppendHex(r.mPc, 8).Append(" in thread ");
    report.AppendHex(r.mThreadId, 1).Append("\r\n");

    report.Append("Module: ").Append(ModuleName(r, r.mWhere)).Append("\r\n");
    report.Append("Logical Address: ");
    AppendLocation(report, r.mWhere);
    report.Append("\r\n\r\n");

    // Only the fixed prefix and the logical address, so it fits the 64-byte title buffers used by
    // both callers.
    title.Append("Exception at ");
    AppendLocation(title, r.mWhere);

    // Named frames need both a lookup and an unwound stack; a frame-pointer stack always gets the
    // plain form.
    bool named = options.mSymbols && r.mUnwound;
    for (int i = 0; i < r.mFrameCount && i < Platform::CrashRecord::kMaxFrames; ++i) {
        if (named)
            AppendNamedFrame(report, r, r.mFrames[i], i > 0, *options.mSymbols);
        else
            AppendPlainFrame(report, r, r.mFrames[i]);
    }
    report.Append("\r\n");

    int index = 0;
    for (int line = 0; line < r.mRegisterLineCount && line < Platform::CrashRecord::kMaxRegisterLines; ++line) {
        for (int i = 0; i < r.mRegisterLineLength[line] && index < Platform::CrashRecord::kMaxRegisters; ++i, ++index) {
            const Platform::CrashRegister& reg = r.mRegisters[index];
            if (i > 0)
                for (int g = 0; g < reg.mGap && g < 8; ++g)
                    report.AppendChar(' ');
            report.Append(reg.mName).AppendChar(':').AppendHex(reg.mValue, reg.mDigits);
        }
        report.Append("\r\n");
    }
    report.Append("\r\n");

    // System lines close the report after the blank line that follows the registers.
    FormatSystemVersions(r, options, report);
}

} // namespace Jorl
