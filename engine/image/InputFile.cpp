#include "engine/image/InputFile.h"

#include <cstdio>

#include "engine/platform/FileSystem.h"

namespace ImageLib {

namespace {
FILE* Stream(void* file)
{
    return static_cast<FILE*>(file);
}
} // namespace

InputFile::~InputFile()
{
    Close();
}

bool InputFile::Open(const std::string& path)
{
    Close();
    mFile = std::fopen(Jorl::Platform::ResolveDataPath(path).c_str(), "rb");
    return mFile != nullptr;
}

void InputFile::Close()
{
    if (mFile)
        std::fclose(Stream(mFile));
    mFile = nullptr;
}

size_t InputFile::Read(void* buffer, size_t size)
{
    if (!mFile || size == 0)
        return 0;
    return std::fread(buffer, 1, size, Stream(mFile));
}

bool InputFile::Seek(int64_t offset, int origin)
{
    static const int kOrigins[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!mFile || origin < 0 || origin > 2)
        return false;
    return std::fseek(Stream(mFile), long(offset), kOrigins[origin]) == 0;
}

int64_t InputFile::Tell()
{
    return mFile ? int64_t(std::ftell(Stream(mFile))) : -1;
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
    Seek(here, 0);
    return length;
}

} // namespace ImageLib
