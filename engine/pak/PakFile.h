#pragma once
// The archive-aware file calls every data reader uses. A file whose name is
// in an added pak archive is served from the archive, read-only and from
// memory; any other is opened on disk (ResolveDataPath). Without a published
// archive interface every call goes to the disk.
//
// Modes are fopen's; "r", "rb" and "rt" (any case) look in the archives
// first. A mode without 'b' is text mode: on disk a carriage return before a
// line feed is dropped by every read; inside an archive PakFRead delivers the
// bytes as stored and only PakFGetC, PakFGetWC and PakFGetS drop carriage
// returns. Every call accepts a null handle and then reports the end.
#include <cstddef>
#include <string>

struct PakFile;
class PakInterfaceBase;

// The process-wide archive interface, or null before it is built and after
// it is destroyed.
PakInterfaceBase* GetPakInterface();

PakFile* PakFOpen(const std::string& name, const char* mode);
// 0 on success; -1 for a null handle.
int PakFClose(PakFile* file);
// Whole elements read.
size_t PakFRead(void* buffer, size_t elementSize, size_t count, PakFile* file);
// Origin 0 start, 1 current, 2 end. Inside an archive the position is
// clamped to the entry and the result is 0; on disk fseek's result.
int PakFSeek(PakFile* file, long offset, int origin);
long PakFTell(PakFile* file);
// The next byte (0 to 255) or -1 at the end.
int PakFGetC(PakFile* file);
// Inside an archive only steps the position back one byte.
int PakUnGetC(int c, PakFile* file);
// The next 16-bit unit, low byte first; 0xFFFF at the end.
int PakFGetWC(PakFile* file);
// One line as fgets reads it; null at the end with nothing read.
char* PakFGetS(char* buffer, int length, PakFile* file);
// Non-zero at the end.
int PakFEof(PakFile* file);
