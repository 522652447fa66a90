/*
 * Pins the Buffer's wire format and read rules. Values are packed lowest bit first with no
 * alignment between writes, and reads must take them back in the same order and widths. Golden
 * byte cases fix the exact layout, and the other cases cover sign extension, reads past the end,
 * SetData keeping the position, and capped string lengths.
 */
#include "engine/util/Buffer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Jorl;

// Copies the stored bytes so that whole outputs compare as vectors.
static std::vector<uint8_t> Bytes(const Buffer& b)
{
    return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetDataLen());
}

TEST(BufferTest, GoldenBytes)
{
    // One write; count is used only by Bits.
    struct Step {
        enum Kind { Bits, Byte, Short, Long, Bool } kind;
        int value;
        int count;
    };
    struct Case {
        std::vector<Step> steps;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {{{Step::Bits, 5, 3}, {Step::Byte, 255, 0}}, {0xFD, 0x07}}, // a straddling byte
        {{{Step::Bits, 1, 1}}, {0x01}},
        {{{Step::Short, 0x1234, 0}, {Step::Long, 0x0A0B0C0D, 0}}, {0x34, 0x12, 0x0D, 0x0C, 0x0B, 0x0A}},
        {{{Step::Bool, 1, 0}, {Step::Bool, 0, 0}}, {0x01, 0x00}},
        {{{Step::Bits, 0b1011, 4}, {Step::Bits, 0b0110, 4}, {Step::Bits, 0x3FF, 10}}, {0x6B, 0xFF, 0x03}},
        {{{Step::Bits, 1, 1}, {Step::Short, -1, 0}}, {0xFF, 0xFF, 0x01}},
    };
    // Case 0 traced: 5 fills bits 0–2 and 255 fills bits 3–10, giving 0x7F8 | 5 = 0x7FD, stored
    // lowest byte first as FD 07. A Short after one bit likewise spreads 17 set bits over FF FF
    // 01.
    for (size_t i = 0; i < std::size(cases); ++i) {
        Buffer b;
        for (const Step& s : cases[i].steps) {
            switch (s.kind) {
            case Step::Bits: b.WriteBits(s.value, s.count); break;
            case Step::Byte: b.WriteByte(s.value); break;
            case Step::Short: b.WriteShort(int16_t(s.value)); break;
            case Step::Long: b.WriteLong(s.value); break;
            case Step::Bool: b.WriteBool(s.value != 0); break;
            }
        }
        EXPECT_EQ(Bytes(b), cases[i].bytes) << "case " << i;
    }
}

TEST(BufferTest, ReadsBackAcrossUnalignedPositions)
{
    Buffer b;
    b.WriteBits(5, 3);
    b.WriteByte(255);
    b.WriteShort(-2);
    b.WriteLong(-123456789);
    b.WriteString("hello");
    b.WriteBool(true);
    b.WriteBits(-3, 4);
    // Each read uses the width of the matching write; a different order or width would shift every
    // later value.
    EXPECT_EQ(b.ReadBits(3, false), 5);
    EXPECT_EQ(b.ReadByte(), 255);
    EXPECT_EQ(b.ReadShort(), -2);
    EXPECT_EQ(b.ReadLong(), -123456789);
    EXPECT_EQ(b.ReadString(), "hello");
    EXPECT_TRUE(b.ReadBool());
    EXPECT_EQ(b.ReadBits(4, true), -3);
    EXPECT_TRUE(b.AtEnd());
}

TEST(BufferTest, SignExtensionAndShortReads)
{
    Buffer b;
    // Stream order 1, 0, 1, 1 is the value 0b1101.
    b.WriteBits(0b1101, 4);
    // Read as signed, the 4-bit value 13 becomes 13 − 16 = −3.
    EXPECT_EQ(b.ReadBits(4, true), -3);
    b.SeekFront();
    EXPECT_EQ(b.ReadBits(4, false), 13);

    Buffer one;
    one.WriteBits(1, 1);
    EXPECT_EQ(one.GetDataLen(), 1);
    EXPECT_EQ(one.ReadBits(1, false), 1);
    EXPECT_TRUE(one.AtEnd()); // past the valid bits, though seven zero bits remain in the byte
    EXPECT_EQ(one.ReadBits(7, false), 0);
    EXPECT_EQ(one.ReadByte(), 0); // past the stored bytes: 0 and no move
    EXPECT_EQ(one.GetReadBitPos(), 8);

    Buffer raw;
    uint8_t bytes[] = {0x34, 0x12, 0xFF, 0xFF};
    raw.SetData(bytes, 4);
    EXPECT_EQ(raw.ReadShort(), 0x1234);
    EXPECT_EQ(raw.ReadShort(), -1);
    EXPECT_EQ(raw.ReadByte(), 0);
    // Reads past the four stored bytes yield 0 at any width.
    EXPECT_EQ(raw.ReadBits(32, false), 0);
}

TEST(BufferTest, SetDataKeepsTheReadPosition)
{
    Buffer b;
    b.WriteLong(7);
    b.ReadByte();
    uint8_t bytes[] = {1, 2, 3};
    b.SetData(bytes, 3);
    // The old read position of 8 bits is kept, so the next read takes the new data's second byte.
    EXPECT_EQ(b.GetReadBitPos(), 8);
    EXPECT_EQ(b.ReadByte(), 2);
    b.SeekFront();
    EXPECT_EQ(b.ReadByte(), 1);
    b.Clear();
    // Clear drops both the data and the read position.
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetDataLen(), 0);
    EXPECT_TRUE(b.AtEnd());
}

TEST(BufferTest, LongStringsStayInStepWithTheirLength)
{
    Buffer b;
    std::string longest(Buffer::kMaxStringLength, 'a');
    std::string tooLong(40000, 'b');
    b.WriteString(longest);
    b.WriteString(tooLong);
    // The long written after the capped string shows whether the read consumed all of what was
    // written.
    b.WriteLong(0x5EED);
    EXPECT_EQ(b.ReadString(), longest);
    EXPECT_EQ(b.ReadString(), tooLong.substr(0, Buffer::kMaxStringLength));
    EXPECT_EQ(b.ReadLong(), 0x5EED); // the stream did not lose its place

    Buffer bad; // a negative length from elsewhere reads as empty
    // 0x40 and 0x9C taken lowest byte first are 0x9C40, whose top bit is set.
    uint8_t bytes[] = {0x40, 0x9C, 'x'};
    bad.SetData(bytes, 3);
    EXPECT_EQ(bad.ReadString(), "");
}
