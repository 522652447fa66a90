/*
 * Wraps a stdio stream opened on a resolved data path and, when the mode lacks 'b', reads "\r\n"
 * as "\n". Open builds the native mode and refuses folders, and also read targets that are
 * missing. Read passes binary reads straight to fread and sends text reads through ReadText. GetC
 * and GetS apply the same translation one byte at a time, while GetWC, Seek and Tell work on raw
 * bytes.
 */
#include "engine/platform/files/DiskFile.h"

#include "engine/platform/files/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace Jorl::Platform {

DiskFile::~DiskFile() { Close(); }

bool DiskFile::Open(const std::string& path, const std::string& mode)
{
    Close();
    if (mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a'))
        return false;
    std::string native;
    bool binary = false;
    // 't' is dropped, since fopen needs no text flag; every other character, including 'b' and
    // '+', passes through.
    for (char c : mode) {
        if (c == 't')
            continue;
        if (c == 'b')
            binary = true;
        native += c;
    }
    native += 'e'; // close-on-exec
    bool missing = false;
    const std::string resolved = ResolveDataPath(path, &missing);
    // Most lookups of pictures and sounds ask for names that are not there.
    if (missing && mode[0] == 'r')
        return false;
    FILE* file = std::fopen(resolved.c_str(), native.c_str());
    if (!file)
        return false;
    struct stat st{};
    // On Linux fopen can open a folder for reading, so fstat is what refuses one.
    if (fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(file);
        return false;
    }
    mFile = file;
    mText = !binary;
    return true;
}

int DiskFile::Close()
{
    if (!mFile)
        return 0;
    int result = std::fclose(mFile);
    mFile = nullptr;
    return result;
}

size_t DiskFile::ReadText(unsigned char* out, size_t size)
{
    size_t got = 0;
    while (got < size) {
        size_t n = std::fread(out + got, 1, size - got, mFile);
        if (n == 0)
            break;
        // Compacts the chunk in place: w is where kept bytes go and i is the next unread byte. w
        // is never ahead of i, so no byte is overwritten before it is read.
        size_t end = got + n;
        size_t w = got;
        size_t i = got;
        while (i < end) {
            // Everything up to the next carriage return moves as one block.
            const void* found = std::memchr(out + i, '\r', end - i);
            const size_t stop = found ? size_t(static_cast<unsigned char*>(const_cast<void*>(found)) - out) : end;
            if (w != i)
                std::memmove(out + w, out + i, stop - i);
            w += stop - i;
            i = stop;
            if (i == end)
                break;
            // out[i] is a carriage return: dropped before a line feed.
            if (i + 1 < end) {
                if (out[i + 1] != '\n')
                    out[w++] = '\r';
            } else {
                // A carriage return that ends the chunk needs the next byte from the stream. A
                // line feed is stored in its place; anything else is pushed back and the '\r'
                // kept. Example: a chunk "a\r" followed by "\nb" in the stream yields "a\n".
                int next = std::getc(mFile);
                if (next == '\n') {
                    out[w++] = '\n';
                } else {
                    if (next != EOF)
                        std::ungetc(next, mFile);
                    out[w++] = '\r';
                }
            }
            ++i;
        }
        // Dropped bytes shorten the chunk, so the outer loop reads again to fill the space they
        // left. Only fread returning 0 ends the read short.
        got = w;
    }
    return got;
}

size_t DiskFile::Read(void* buffer, size_t elementSize, size_t count)
{
    if (!mFile || elementSize == 0 || count == 0)
        return 0;
    if (!mText)
        return std::fread(buffer, elementSize, count, mFile);
    size_t total = 0;
    // A byte count that overflows size_t reads nothing.
    if (__builtin_mul_overflow(elementSize, count, &total))
        return 0;
    // Example: with elementSize 4 and count 3, a file that ends after 11 translated bytes gives
    // 11/4 = 2 whole elements. The last 3 bytes are consumed but not counted.
    return ReadText(static_cast<unsigned char*>(buffer), total) / elementSize;
}

int DiskFile::Seek(long offset, int origin)
{
    // Maps origins 0, 1 and 2 onto SEEK_SET, SEEK_CUR and SEEK_END.
    static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!mFile || origin < 0 || origin > 2)
        return -1;
    return std::fseek(mFile, offset, kOrigins[origin]) == 0 ? 0 : -1;
}

long DiskFile::Tell() { return mFile ? std::ftell(mFile) : -1; }

int DiskFile::GetC()
{
    if (!mFile)
        return -1;
    int c = std::getc(mFile);
    // Same translation as ReadText: a '\r' before '\n' reads as '\n'. A lone '\r' is returned as
    // is, and the byte after it is pushed back.
    if (c == '\r' && mText) {
        int next = std::getc(mFile);
        if (next == '\n')
            return '\n';
        if (next != EOF)
            std::ungetc(next, mFile);
    }
    return c == EOF ? -1 : c;
}

int DiskFile::UnGetC(int c)
{
    if (!mFile || c < 0)
        return -1;
    int result = std::ungetc(c, mFile);
    return result == EOF ? -1 : result;
}

int DiskFile::GetWC()
{
    if (!mFile)
        return 0xFFFF;
    int lo = std::getc(mFile);
    if (lo == EOF)
        return 0xFFFF;
    int hi = std::getc(mFile);
    if (hi == EOF)
        return 0xFFFF;
    // Example: the bytes 0x41 0x00 give 0x0041.
    return lo | (hi << 8);
}

char* DiskFile::GetS(char* buffer, int length)
{
    if (!mFile || !buffer || length <= 0)
        return nullptr;
    int n = 0;
    while (n < length - 1) {
        int c = GetC();
        if (c < 0)
            break;
        buffer[n++] = char(c);
        if (c == '\n')
            break;
    }
    buffer[n] = '\0';
    // A buffer of length 1 receives only its terminator and is still returned.
    if (n == 0 && length > 1)
        return nullptr;
    return buffer;
}

bool DiskFile::Eof() { return mFile && std::feof(mFile) != 0; }

} // namespace Jorl::Platform
