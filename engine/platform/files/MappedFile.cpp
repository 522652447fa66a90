/*
 * Maps a whole data file read-only and private. Open first closes any earlier mapping and then
 * maps the resolved file. Data and Size stay null and 0 until Open succeeds and again after Close.
 */
#include "engine/platform/files/MappedFile.h"

#include "engine/platform/files/FileSystem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Jorl::Platform {

MappedFile::~MappedFile() { Close(); }

bool MappedFile::Open(const std::string& path)
{
    Close();
    int fd = open(ResolveDataPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    // An empty file is refused, since a zero-length mmap fails.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        close(fd);
        return false;
    }
    void* view = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd); // the mapping keeps the file
    if (view == MAP_FAILED)
        return false;
    mData = static_cast<const uint8_t*>(view);
    mSize = uint64_t(st.st_size);
    return true;
}

void MappedFile::Close()
{
    if (mData)
        munmap(const_cast<uint8_t*>(mData), size_t(mSize));
    mData = nullptr;
    mSize = 0;
}

} // namespace Jorl::Platform
