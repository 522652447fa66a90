/*
 * Wraps an archive file handle kept as an untyped pointer and cast back in one helper; reads,
 * seeks and tells on a closed handle give 0, false or -1.
 */
#include "engine/image/InputFile.h"

#include "engine/pak/PakFile.h"

namespace ImageLib {

namespace {
PakFile* Stream(void* file)
{
    return static_cast<PakFile*>(file);
}
} // namespace

InputFile::~InputFile()
{
    Close();
}

bool InputFile::Open(const std::string& path)
{
    // Reopening closes the earlier file first, so it is not left open.
    Close();
    mFile = PakFOpen(path, "rb");
    return mFile != nullptr;
}

void InputFile::Close()
{
    if (mFile)
        PakFClose(Stream(mFile));
    mFile = nullptr;
}

size_t InputFile::Read(void* buffer, size_t size)
{
    if (!mFile || size == 0)
        return 0;
    return PakFRead(buffer, 1, size, Stream(mFile));
}

bool InputFile::Seek(int64_t offset, int origin)
{
    if (!mFile || origin < 0 || origin > 2)
        return false;
    // The offset is narrowed to long for the archive seek.
    return PakFSeek(Stream(mFile), long(offset), origin) == 0;
}

int64_t InputFile::Tell()
{
    return mFile ? int64_t(PakFTell(Stream(mFile))) : -1;
}

int InputFile::GetC()
{
    // Through Read: a byte-wise text call could treat a carriage return
    // specially, and pictures are binary.
    uint8_t byte;
    return Read(&byte, 1) == 1 ? byte : -1;
}

int64_t InputFile::Length()
{
    const int64_t here = Tell();
    if (here < 0 || !Seek(0, 2))
        return -1;
    const int64_t length = Tell();
    // The position is put back after measuring; the result of that seek is not checked.
    Seek(here, 0);
    return length;
}

} // namespace ImageLib
