/*
 * Implements CrashText's bounded appends. Every write goes through Append(text, length), which
 * stores at most capacity minus one characters, marks the overflow and keeps the text
 * zero-terminated. Number formatting fills small stack arrays in reverse, then appends them in one
 * call.
 */
#include "engine/crash/CrashText.h"

namespace Jorl {

CrashText::CrashText(char* storage, size_t capacity) : mStorage(storage), mCapacity(capacity)
{
    if (mCapacity > 0)
        mStorage[0] = '\0';
}

void CrashText::Clear()
{
    mLength = 0;
    mOverflowed = false;
    if (mCapacity > 0)
        mStorage[0] = '\0';
}

CrashText& CrashText::Append(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        // One byte stays for the zero: with capacity 4 at most 3 characters are stored. With
        // capacity 0 nothing is written at all.
        if (mLength + 1 >= mCapacity) {
            mOverflowed = true;
            break;
        }
        mStorage[mLength++] = text[i];
    }
    if (mCapacity > 0)
        mStorage[mLength] = '\0';
    return *this;
}

CrashText& CrashText::Append(const char* text)
{
    size_t n = 0;
    // A null text counts as empty.
    while (text && text[n])
        ++n;
    return Append(text, n);
}

CrashText& CrashText::AppendChar(char c) { return Append(&c, 1); }

CrashText& CrashText::AppendHex(uint64_t value, int minDigits, bool lowerCase)
{
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    char out[16];
    int n = 0;
    // A do-while, so value 0 still yields the digit "0".
    do {
        out[n++] = digits[value & 15];
        value >>= 4;
    } while (value != 0);
    // The digit array holds 16 characters, so larger minimums are clamped.
    if (minDigits > 16)
        minDigits = 16;
    // 0x2A with minDigits 4: digits come out "A2", padding makes "A200", reversing gives "002A".
    while (n < minDigits)
        out[n++] = '0';
    char reversed[16];
    for (int i = 0; i < n; ++i)
        reversed[i] = out[n - 1 - i];
    return Append(reversed, size_t(n));
}

CrashText& CrashText::AppendDecimal(int64_t value)
{
    char out[21];
    int n = 0;
    bool negative = value < 0;
    // Negating in unsigned arithmetic also covers the most negative int64 value, whose 19 digits
    // fit the array.
    uint64_t v = negative ? 0 - uint64_t(value) : uint64_t(value);
    do {
        out[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    // The sign goes out in its own append, before the digits.
    if (negative)
        AppendChar('-');
    char reversed[21];
    for (int i = 0; i < n; ++i)
        reversed[i] = out[n - 1 - i];
    return Append(reversed, size_t(n));
}

} // namespace Jorl
