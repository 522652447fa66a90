#pragma once
// The pak archive file system: archives are mapped whole and their
// directories merged into one map keyed by the upper-cased stored name.
//
// Archive layout, little-endian: u32 signature 0xBAC04AC0, u32 version 0,
// then one record per entry (u8 flags with bit 7 clear, u8 name length n,
// n name bytes with '\' separators, u32 size, u64 file time), an end byte
// with bit 7 set, and the entries' data back to back in directory order.
#include "engine/pak/PakFile.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Jorl::Platform {
class DiskFile;
class MappedFile;
} // namespace Jorl::Platform

// One added archive.
struct PakCollection {
    std::shared_ptr<const Jorl::Platform::MappedFile> mMapping;
};

// One directory entry.
struct PakRecord {
    PakCollection* mCollection = nullptr;
    std::string mStoredName;
    uint64_t mFileTime = 0; // a Windows file time: 100 ns steps since 1601
    int64_t mStart = 0;     // offset of the data in the archive
    int64_t mSize = 0;
};

// An open file: an archive entry (the mapping is kept alive while the handle
// is open) or a disk file.
struct PakFile {
    std::shared_ptr<const Jorl::Platform::MappedFile> mMapping;
    const uint8_t* mData = nullptr;
    int64_t mSize = 0;
    int64_t mPosition = 0;
    std::unique_ptr<Jorl::Platform::DiskFile> mFile;

    PakFile();
    ~PakFile();
    bool IsEntry() const { return mMapping != nullptr; }

    size_t Read(void* buffer, size_t elementSize, size_t count);
    int Seek(long offset, int origin);
    long Tell();
    int GetC();
    int GetWC();
    int UnGetC(int c);
    char* GetS(char* buffer, int length);
    int Eof();
};

// What a search reports for each match.
struct PakFindData {
    uint32_t mFileAttributes = 0; // 0x10 for a folder
    uint64_t mCreationTime = 0;
    uint64_t mLastAccessTime = 0;
    uint64_t mLastWriteTime = 0;
    uint32_t mFileSizeHigh = 0;
    uint32_t mFileSizeLow = 0;
    std::string mFileName; // without its folder
};

struct PakFoundFiles;

// One search: the archive directory first, then the disk.
struct PakFindInfo {
    std::unique_ptr<PakFoundFiles> mDiskFiles; // null while the archives are searched
    std::string mLastKey;
    bool mHaveLastKey = false;
    std::string mPattern; // normalised

    PakFindInfo();
    ~PakFindInfo();
};

class PakInterfaceBase {
public:
    virtual ~PakInterfaceBase() = default;

    // Two reserved operations that nothing calls; kept with their fixed
    // bodies so every implementation answers them alike.
    virtual int Reserved1(void* first, int second);
    virtual PakFile* FOpen(const std::string& name, const char* mode) = 0;
    virtual int FClose(PakFile* file) = 0;
    virtual int FSeek(PakFile* file, long offset, int origin) = 0;
    virtual long FTell(PakFile* file) = 0;
    virtual int FGetWC(PakFile* file) = 0;
    virtual size_t FRead(void* buffer, size_t elementSize, size_t count, PakFile* file) = 0;
    virtual int FGetC(PakFile* file) = 0;
    virtual int UnGetC(int c, PakFile* file) = 0;
    virtual void* Reserved2(void* first, int second, int third);
    virtual char* FGetS(char* buffer, int length, PakFile* file) = 0;
    virtual int FEof(PakFile* file) = 0;
    // Null when nothing matches.
    virtual PakFindInfo* FindFirstFile(const std::string& pattern, PakFindData* data) = 0;
    virtual bool FindNextFile(PakFindInfo* search, PakFindData* data) = 0;
    virtual bool FindClose(PakFindInfo* search) = 0;
};

class PakInterface : public PakInterfaceBase {
public:
    // Publishes itself as the process's interface when none is published.
    PakInterface();
    ~PakInterface() override;
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Maps an archive and merges its directory; a later archive wins over
    // an earlier one for the same name. False when the file cannot be
    // mapped, or (with GetErrorText set) when its header or directory is
    // wrong; a refused archive adds no entries.
    bool AddPakFile(const std::string& path);
    const std::string& GetErrorText() const { return mError; }
    const std::map<std::string, PakRecord>& GetDirectory() const { return mDirectory; }

    PakFile* FOpen(const std::string& name, const char* mode) override;
    int FClose(PakFile* file) override;
    int FSeek(PakFile* file, long offset, int origin) override;
    long FTell(PakFile* file) override;
    int FGetWC(PakFile* file) override;
    size_t FRead(void* buffer, size_t elementSize, size_t count, PakFile* file) override;
    int FGetC(PakFile* file) override;
    int UnGetC(int c, PakFile* file) override;
    char* FGetS(char* buffer, int length, PakFile* file) override;
    int FEof(PakFile* file) override;
    PakFindInfo* FindFirstFile(const std::string& pattern, PakFindData* data) override;
    bool FindNextFile(PakFindInfo* search, PakFindData* data) override;
    bool FindClose(PakFindInfo* search) override;

    // The directory key for a requested name: separators become one '\',
    // "..\" after a separator drops the component before it, a-z are
    // upper-cased, and an absolute name inside the current folder is made
    // relative to it. False for a result longer than kMaxNameLength.
    static bool NormalizeName(const std::string& name, std::string* out);
    static constexpr size_t kMaxNameLength = 259;

private:
    bool FindNextMatch(PakFindInfo* search, PakFindData* data);

    std::vector<std::unique_ptr<PakCollection>> mPaks;
    std::map<std::string, PakRecord> mDirectory;
    std::string mError;
};

// The interface built before main runs and destroyed at exit.
extern PakInterface* gPakInterface;
