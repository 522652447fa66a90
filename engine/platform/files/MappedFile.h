#pragma once
// A whole file mapped read-only into memory, for archives that are read in
// place instead of through reads.
#include <cstdint>
#include <string>

namespace Jorl::Platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the regular file named by a data path (ResolveDataPath). False
    // when it cannot be opened or mapped, or is empty.
    bool Open(const std::string& path);
    void Close();

    const uint8_t* Data() const { return mData; }
    uint64_t Size() const { return mSize; }

private:
    const uint8_t* mData = nullptr;
    uint64_t mSize = 0;
};

} // namespace Jorl::Platform
