#pragma once
// A disk file read through the standard stream calls, with the text mode the
// data was written for: a mode without 'b' reads a carriage return that
// stands directly before a line feed as nothing, so "\r\n" arrives as "\n".
// Positions (Tell, Seek) are byte offsets in the file in either mode.
#include <cstddef>
#include <cstdio>
#include <string>

namespace Jorl::Platform {

class DiskFile {
public:
    DiskFile() = default;
    ~DiskFile();
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    // Opens a data path (ResolveDataPath) with an fopen-style mode ('r', 'w'
    // or 'a' first; 't' is accepted and means text). Folders are refused.
    bool Open(const std::string& path, const std::string& mode);
    // fclose's result; 0 when nothing was open.
    int Close();
    bool IsOpen() const { return mFile != nullptr; }
    bool IsTextMode() const { return mText; }

    // Whole elements read; a partial element at the end is consumed.
    size_t Read(void* buffer, size_t elementSize, size_t count);
    // Origin 0 start, 1 current, 2 end; 0 on success, -1 otherwise.
    int Seek(long offset, int origin);
    long Tell();
    // The next byte, or -1 at the end.
    int GetC();
    // Pushes one byte back; the byte, or -1 when it cannot.
    int UnGetC(int c);
    // Two bytes, low byte first, never translated; 0xFFFF at the end.
    int GetWC();
    // Reads one line as fgets does; null at the end with nothing read.
    char* GetS(char* buffer, int length);
    bool Eof();

private:
    size_t ReadText(unsigned char* out, size_t size);

    FILE* mFile = nullptr;
    bool mText = false;
};

} // namespace Jorl::Platform
