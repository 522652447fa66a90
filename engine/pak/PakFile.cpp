// The open-file handle and the free calls that route through the published
// interface.
#include "engine/pak/PakInterface.h"

#include "engine/platform/files/DiskFile.h"
#include "engine/platform/files/MappedFile.h"

#include <algorithm>
#include <cstring>

PakFile::PakFile() = default;
PakFile::~PakFile() = default;

size_t PakFile::Read(void* buffer, size_t elementSize, size_t count)
{
    // A handle without an archive entry forwards to its disk file; with neither, it reports
    // nothing read.
    if (!IsEntry())
        return mFile ? mFile->Read(buffer, elementSize, count) : 0;
    if (elementSize == 0 || count == 0 || !buffer)
        return 0;
    size_t wanted = 0;
    size_t remaining = size_t(mSize - mPosition);
    // A product that overflows, or that runs past what is left, is cut to the rest: element size 4
    // and count 10 with 6 bytes left copies 6, advances 6 and returns 1.
    if (__builtin_mul_overflow(elementSize, count, &wanted) || wanted > remaining)
        wanted = remaining;
    if (wanted != 0)
        std::memcpy(buffer, mData + mPosition, wanted);
    mPosition += int64_t(wanted);
    return wanted / elementSize;
}

int PakFile::Seek(long offset, int origin)
{
    if (!IsEntry())
        return mFile ? mFile->Seek(offset, origin) : -1;
    int64_t base;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = mPosition; break;
    case 2: base = mSize; break;
    // An unknown origin leaves the position where it was and still reports success.
    default: return 0;
    }
    int64_t target;
    if (__builtin_add_overflow(base, int64_t(offset), &target))
        target = offset < 0 ? 0 : mSize;
    // Example with size 100: Seek(-10, 0) lands on 0 and Seek(50, 2) lands on 100.
    mPosition = std::clamp<int64_t>(target, 0, mSize);
    return 0;
}

long PakFile::Tell()
{
    if (!IsEntry())
        return mFile ? mFile->Tell() : -1;
    return long(mPosition);
}

int PakFile::GetC()
{
    if (!IsEntry())
        return mFile ? mFile->GetC() : -1;
    while (mPosition < mSize) {
        uint8_t b = mData[mPosition++];
        // Every byte 13 is skipped, not only one before a line feed.
        if (b != 13)
            return b;
    }
    return -1;
}

int PakFile::GetWC()
{
    if (!IsEntry())
        return mFile ? mFile->GetWC() : 0xFFFF;
    // A single byte left at the end cannot form a unit, so it is never returned.
    while (mSize - mPosition >= 2) {
        int unit = mData[mPosition] | (mData[mPosition + 1] << 8);
        mPosition += 2;
        if (unit != 13)
            return unit;
    }
    return 0xFFFF;
}

int PakFile::UnGetC(int c)
{
    if (!IsEntry())
        return mFile ? mFile->UnGetC(c) : -1;
    // c is not stored, so the next read gives back the byte already in the entry. At position 0
    // nothing moves, yet c is still returned.
    if (mPosition > 0)
        --mPosition;
    return c;
}

char* PakFile::GetS(char* buffer, int length)
{
    if (!IsEntry())
        return mFile ? mFile->GetS(buffer, length) : nullptr;
    if (!buffer || length <= 0)
        return nullptr;
    int n = 0;
    // Carriage returns are dropped without using up room. The line feed is kept and ends the line,
    // as with fgets.
    while (n < length - 1 && mPosition < mSize) {
        uint8_t b = mData[mPosition++];
        if (b == 13)
            continue;
        buffer[n++] = char(b);
        if (b == '\n')
            break;
    }
    buffer[n] = '\0';
    // A last line without a line feed is still returned; only an empty read at the end gives null.
    if (n == 0 && mPosition >= mSize)
        return nullptr;
    return buffer;
}

int PakFile::Eof()
{
    if (!IsEntry())
        return mFile && mFile->Eof() ? 1 : 0;
    // This is true as soon as the position reaches the size, without a read having to fail first.
    return mPosition >= mSize ? 1 : 0;
}

PakFile* PakFOpen(const std::string& name, const char* mode)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FOpen(name, mode);
    // Without the interface the handle owns a disk file, and unique_ptr frees both when the mode
    // is null or opening fails.
    auto file = std::make_unique<PakFile>();
    file->mFile = std::make_unique<Jorl::Platform::DiskFile>();
    if (!mode || !file->mFile->Open(name, mode))
        return nullptr;
    return file.release();
}

int PakFClose(PakFile* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FClose(file);
    if (!file)
        return -1;
    // The handle is deleted whatever Close returns, so it must not be used after this call.
    int result = file->mFile ? file->mFile->Close() : 0;
    delete file;
    return result;
}

size_t PakFRead(void* buffer, size_t elementSize, size_t count, PakFile* file)
{
    // Each free call hands everything to the published interface when one exists, null handles
    // included; the null check here applies only without it.
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FRead(buffer, elementSize, count, file);
    return file ? file->Read(buffer, elementSize, count) : 0;
}

int PakFSeek(PakFile* file, long offset, int origin)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FSeek(file, offset, origin);
    return file ? file->Seek(offset, origin) : -1;
}

long PakFTell(PakFile* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FTell(file);
    return file ? file->Tell() : -1;
}

int PakFGetC(PakFile* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FGetC(file);
    return file ? file->GetC() : -1;
}

int PakUnGetC(int c, PakFile* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->UnGetC(c, file);
    return file ? file->UnGetC(c) : -1;
}

int PakFGetWC(PakFile* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FGetWC(file);
    return file ? file->GetWC() : 0xFFFF;
}

char* PakFGetS(char* buffer, int length, PakFile* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FGetS(buffer, length, file);
    return file ? file->GetS(buffer, length) : nullptr;
}

int PakFEof(PakFile* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FEof(file);
    return file ? file->Eof() : 1;
}
