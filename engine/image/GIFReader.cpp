// The first image of a GIF file, through a table-driven LZW decoder.
#include <cstring>
#include <vector>

#include "engine/image/ImageLib.h"
#include "engine/image/InputFile.h"

namespace ImageLib {

namespace {

// Codes are at most 12 bits wide, so the string table has 4096 slots: prefix code, last byte and a
// decode stack of the same depth.
constexpr int kTableSize = 4096;
constexpr int kMaxMinCodeSize = 11; // a larger one needs codes past the table

// One sub-block into buffer: its length (0 at the end of the file).
int ReadGIFSubBlock(InputFile& file, uint8_t* buffer)
{
    const int length = file.GetC();
    // A length byte of 0 ends the sub-blocks; buffer is left as it was, which lets ReadGIF look at
    // the last data sub-block after skipping to the terminator.
    if (length <= 0)
        return 0;
    // A short read returns fewer bytes than the length byte announced.
    return int(file.Read(buffer, size_t(length)));
}

std::vector<uint32_t> ReadColorTable(InputFile& file, int count)
{
    // Zero-filled, so entries past a short read come out opaque black.
    std::vector<uint8_t> raw(size_t(count) * 3, 0);
    file.Read(raw.data(), raw.size());
    std::vector<uint32_t> colors(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        colors[i] = 0xFF000000u | (uint32_t(raw[i * 3]) << 16) | (uint32_t(raw[i * 3 + 1]) << 8) | raw[i * 3 + 2];
    return colors;
}

class LzwDecoder {
public:
    LzwDecoder(InputFile& file, int minCodeSize) : mFile(file), mMinCodeSize(minCodeSize)
    {
        // With minCodeSize 8: clear is 256, end 257, the first free code 258 and codes start 9
        // bits wide.
        mClear = 1 << minCodeSize;
        mEnd = mClear + 1;
        ResetTable();
        // Codes below the clear code are single-byte roots: no prefix and their own value as
        // suffix.
        for (int k = 0; k < mClear; ++k) {
            mPrefix[k] = 0;
            mSuffix[k] = uint8_t(k);
        }
    }

    // The next colour index, or -1 when decoding has ended.
    int Next()
    {
        // Decodes until a code has pushed bytes; once ended, every later call answers -1.
        while (mStackTop == 0) {
            if (mEnded || !DecodeCode())
                return -1;
        }
        // The chain is pushed from its last byte to its first, so popping hands out the string in
        // order.
        return mStack[--mStackTop];
    }

private:
    void ResetTable()
    {
        // Resets only the sizes, the next free slot and the previous code; old entries above the
        // roots are simply overwritten as codes are reassigned.
        mCodeSize = mMinCodeSize + 1;
        mMask = (1 << mCodeSize) - 1;
        mNext = mClear + 2;
        mOld = -1;
    }

    bool Push(int value)
    {
        // The stack holds kTableSize + 1 bytes; a longer chain is refused.
        if (mStackTop >= int(sizeof(mStack)))
            return false;
        mStack[mStackTop++] = uint8_t(value);
        return true;
    }

    bool FetchBits()
    {
        // Bytes enter the accumulator least-significant first, so a code may span two sub-blocks
        // without notice.
        while (mBitCount < mCodeSize) {
            if (mBlockPos >= mBlockLength) {
                mBlockLength = ReadGIFSubBlock(mFile, mBlock);
                mBlockPos = 0;
                if (mBlockLength == 0)
                    return false;
            }
            mAccumulator |= uint32_t(mBlock[mBlockPos++]) << mBitCount;
            mBitCount += 8;
        }
        return true;
    }

    // Decodes one code onto the stack; false when decoding ends.
    bool DecodeCode()
    {
        for (;;) {
            if (!FetchBits())
                return End();
            // Takes the low mCodeSize bits; with 9-bit codes the mask is 511.
            int code = int(mAccumulator & uint32_t(mMask));
            mAccumulator >>= mCodeSize;
            mBitCount -= mCodeSize;

            // A code beyond the next free slot cannot be built from the table, so it ends decoding
            // just as the end code does.
            if (code > mNext || code == mEnd)
                return End();
            if (code == mClear) {
                ResetTable();
                continue;
            }
            // The first code after a clear has no predecessor: it is emitted alone and adds no
            // entry.
            if (mOld < 0) {
                Push(mSuffix[code]);
                mOld = code;
                mFirst = code & 0xFF;
                return true;
            }
            const int in = code;
            // A code equal to the next slot names the string being defined: the previous string
            // plus its own first byte, which is pushed first so it pops out last.
            if (code == mNext) {
                Push(mFirst);
                code = mOld;
            }
            // Follows prefixes down to a root, pushing each suffix.
            while (code >= mClear) {
                if (!Push(mSuffix[code]))
                    return End();
                code = mPrefix[code];
            }
            // The root reached is the first byte of the decoded string.
            mFirst = mSuffix[code];
            // Once all 4096 slots are taken, decoding ends rather than adding an entry.
            if (mNext >= kTableSize)
                return End();
            Push(mFirst);
            // The new entry is the previous string followed by this string's first byte.
            mPrefix[mNext] = uint16_t(mOld);
            mSuffix[mNext] = uint8_t(mFirst);
            ++mNext;
            // The width grows when the next slot needs another bit: at mNext 512 with mask 511,
            // codes become 10 bits and the mask 1023; it stays at 12 bits.
            if ((mNext & mMask) == 0 && mNext < kTableSize) {
                ++mCodeSize;
                mMask += mNext;
            }
            // The code as read, not the previous code substituted for it above, becomes the prefix
            // of the next entry.
            mOld = in;
            return true;
        }
    }

    bool End()
    {
        mEnded = true;
        return false;
    }

    InputFile& mFile;
    int mMinCodeSize;
    int mClear = 0, mEnd = 0, mNext = 0, mCodeSize = 0, mMask = 0, mOld = -1, mFirst = 0;
    uint32_t mAccumulator = 0;
    int mBitCount = 0;
    uint8_t mBlock[256] = {};
    int mBlockLength = 0, mBlockPos = 0;
    uint16_t mPrefix[kTableSize] = {};
    uint8_t mSuffix[kTableSize] = {};
    uint8_t mStack[kTableSize + 1] = {};
    int mStackTop = 0;
    bool mEnded = false;
};

int U16(const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

} // namespace

std::unique_ptr<Image> ReadGIF(const std::string& path)
{
    InputFile file(path);
    if (!file.IsOpen())
        return nullptr;

    // Only the first five bytes are compared, so the version letter is not checked.
    uint8_t signature[6];
    if (!file.ReadFully(signature, 6) ||
        (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0))
        return nullptr;

    uint8_t screen[7];
    if (!file.ReadFully(screen, 7))
        return nullptr;
    std::vector<uint32_t> globalColors;
    // Packed field: bit 7 flags a global table of 2 << n entries; n = 7 gives 256.
    if (screen[4] & 0x80)
        globalColors = ReadColorTable(file, 2 << (screen[4] & 7));

    int transparentIndex = -1;
    uint8_t block[256];
    // ',' starts an image, '!' an extension and ';' the trailer, which means no image; any other
    // byte is skipped.
    for (;;) {
        const int c = file.GetC();
        if (c < 0 || c == ';')
            return nullptr;
        if (c == ',')
            break;
        if (c != '!')
            continue;
        const int label = file.GetC();
        int length;
        int lastLength = 0;
        // Skips every sub-block of the extension; block still holds the last one read.
        while ((length = ReadGIFSubBlock(file, block)) > 0)
            lastLength = length;
        // The graphic control's transparency holds for the next image.
        if (label == 0xF9 && lastLength >= 4 && (block[0] & 1))
            transparentIndex = block[3];
    }

    uint8_t descriptor[9];
    if (!file.ReadFully(descriptor, 9))
        return nullptr;
    // Bytes 0 to 3 hold the image's left and top, which are not used; width and height are
    // little-endian.
    const int width = U16(descriptor + 4);
    const int height = U16(descriptor + 6);
    const uint8_t packed = descriptor[8];
    const bool interlaced = (packed & 0x40) != 0;
    if (width == 0 || height == 0)
        return nullptr;

    // A local table replaces the global one; with neither, colors is empty and every pixel comes
    // out 0.
    const std::vector<uint32_t> colors =
        (packed & 0x80) ? ReadColorTable(file, 2 << (packed & 7)) : std::move(globalColors);

    const int minCodeSize = file.GetC();
    if (minCodeSize < 0 || minCodeSize > kMaxMinCodeSize)
        return nullptr;

    auto image = std::make_unique<Image>();
    if (!image->Allocate(width, height))
        return nullptr;
    // The decoder's arrays come to about 16 KB and are kept on the heap.
    auto decoder = std::make_unique<LzwDecoder>(file, minCodeSize);

    // Interlaced rows come in four passes: every 8th row from 0, every 8th
    // from 4, every 4th from 2, every 2nd from 1.
    static const int kPassStart[4] = {0, 4, 2, 1};
    static const int kPassStep[4] = {8, 8, 4, 2};
    int pass = 0;
    int row = 0;
    uint32_t* bits = image->GetBits();
    // Counts rows written; in interlaced order each row is reached once, so height rows fill the
    // image.
    for (int produced = 0; produced < height; ++produced) {
        uint32_t* target = bits + size_t(row) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const int index = decoder->Next();
            if (index < 0)
                return image; // the rest stays 0
            // An index past the colour table has no colour: 0 as for a
            // transparent pixel.
            target[x] = (index == transparentIndex || index >= int(colors.size())) ? 0 : colors[size_t(index)];
        }
        if (!interlaced) {
            ++row;
            continue;
        }
        // Height 10 gives rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9; after 9 the last pass
        // has no start left and the loop stops.
        row += kPassStep[pass];
        while (row >= height && pass < 3) {
            ++pass;
            row = kPassStart[pass];
        }
        if (row >= height)
            break;
    }
    return image;
}

} // namespace ImageLib
