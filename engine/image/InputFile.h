#pragma once
// The one place where the picture readers reach the file layer: open by
// name, read, seek, tell. Closes on destruction.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ImageLib {

class InputFile {
public:
    InputFile() = default;
    explicit InputFile(const std::string& path) { Open(path); }
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return mFile != nullptr; }

    // Bytes read; fewer than asked at the end of the file.
    size_t Read(void* buffer, size_t size);
    // Origin 0 start, 1 current, 2 end. True on success.
    bool Seek(int64_t offset, int origin);
    int64_t Tell();
    // The next byte, or -1 at the end.
    int GetC();

    // Reads exactly size bytes; false (the rest of buffer untouched) when
    // the file ends first.
    bool ReadFully(void* buffer, size_t size) { return Read(buffer, size) == size; }
    // Total length, restoring the position; -1 when unknown.
    int64_t Length();

private:
    void* mFile = nullptr;
};

} // namespace ImageLib
