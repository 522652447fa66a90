#pragma once
// Text built in storage the caller provides, without allocating, locking or
// calling the C library's formatter, so it can be used inside a signal
// handler. Text that does not fit is cut off.
#include <cstddef>
#include <cstdint>

namespace Jorl {

class CrashText {
public:
    CrashText(char* storage, size_t capacity);
    CrashText(const CrashText&) = delete;
    CrashText& operator=(const CrashText&) = delete;

    void Clear();
    CrashText& Append(const char* text);
    CrashText& Append(const char* text, size_t length);
    CrashText& AppendChar(char c);
    // At least `minDigits` digits, upper case unless asked otherwise.
    CrashText& AppendHex(uint64_t value, int minDigits, bool lowerCase = false);
    CrashText& AppendDecimal(int64_t value);

    const char* Data() const { return mStorage; }
    size_t Length() const { return mLength; }
    bool Overflowed() const { return mOverflowed; }

private:
    char* mStorage;
    size_t mCapacity; // including the terminating zero
    size_t mLength = 0;
    bool mOverflowed = false;
};

// A CrashText with its storage inside; give large ones static storage.
template <size_t N>
class FixedCrashText : public CrashText {
public:
    FixedCrashText() : CrashText(mBuffer, N) {}

private:
    char mBuffer[N];
};

} // namespace Jorl
