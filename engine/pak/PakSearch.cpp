// Searches over the archive directory and then the disk.
#include "engine/pak/PakInterface.h"

#include "engine/platform/files/FileSearch.h"

// FindFiles collects every disk match at once, and mNext is the index of the next one to report.
struct PakFoundFiles {
    std::vector<Jorl::Platform::FoundFile> mFiles;
    size_t mNext = 0;
};

PakFindInfo::PakFindInfo() = default;
PakFindInfo::~PakFindInfo() = default;

namespace {

constexpr uint32_t kAttributeFolder = 0x10;
constexpr uint32_t kAttributeNormal = 0x80;

// For example, Unix time 0 becomes 11644473600 seconds, which is 116444736000000000 ticks of 100
// ns. A time before 1601 is clamped to 0.
uint64_t ToFileTime(int64_t unixSeconds)
{
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    int64_t seconds = unixSeconds + kSecondsFrom1601To1970;
    return seconds < 0 ? 0 : uint64_t(seconds) * 10000000ULL;
}

// Returns false once every found file has been reported. A null data only advances the search.
bool NextDiskFile(PakFoundFiles& found, PakFindData* data)
{
    if (found.mNext >= found.mFiles.size())
        return false;
    const Jorl::Platform::FoundFile& f = found.mFiles[found.mNext++];
    if (data) {
        *data = PakFindData();
        data->mFileAttributes = f.mIsFolder ? kAttributeFolder : kAttributeNormal;
        data->mCreationTime = data->mLastAccessTime = data->mLastWriteTime = ToFileTime(f.mModifiedTime);
        data->mFileSizeHigh = uint32_t(f.mSize >> 32);
        data->mFileSizeLow = uint32_t(f.mSize);
        data->mFileName = f.mName;
    }
    return true;
}

// Once mDiskFiles is set, the search stays on the disk and never goes back to the archive
// directory.
bool StartDiskSearch(PakFindInfo* search, PakFindData* data)
{
    search->mDiskFiles = std::make_unique<PakFoundFiles>();
    search->mDiskFiles->mFiles = Jorl::Platform::FindFiles(search->mPattern);
    return NextDiskFile(*search->mDiskFiles, data);
}

} // namespace

// Only a pattern with a '*' can match archive keys; the first star splits it into a prefix and a
// suffix. For example, "DATA\*.PNG" gives "DATA\" and ".PNG", and "*.*" matches every key.
bool PakInterface::FindNextMatch(PakFindInfo* search, PakFindData* data)
{
    const std::string& pattern = search->mPattern;
    size_t star = pattern.find('*');
    if (star == std::string::npos)
        return false;
    const std::string before = pattern.substr(0, star);
    const std::string after = pattern.substr(star + 1);
    const bool anyEnd = after.empty() || after == ".*";

    // A resumed search starts strictly after the last key reported, so no key is reported twice.
    auto it = search->mHaveLastKey ? mDirectory.upper_bound(search->mLastKey) : mDirectory.lower_bound(before);
    for (; it != mDirectory.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, before.size(), before) != 0) {
            if (key > before)
                break; // keys are sorted: no later key has the prefix
            continue;
        }
        // The key must end with the suffix and be at least as long as it.
        if (!anyEnd && (key.size() < after.size() || key.compare(key.size() - after.size(), after.size(), after) != 0))
            continue;
        const PakRecord& r = it->second;
        if (data) {
            *data = PakFindData();
            std::string tail = key.size() >= after.size() ? key.substr(key.size() - after.size()) : key;
            // A match counts as a folder when the part of the key that the suffix covers contains
            // a '\'. With an empty suffix that part is empty, so no match is marked a folder.
            data->mFileAttributes = tail.find('\\') != std::string::npos ? kAttributeFolder : 0;
            size_t slash = r.mStoredName.rfind('\\');
            // The name comes from the stored spelling rather than the upper-cased key.
            data->mFileName = slash == std::string::npos ? r.mStoredName : r.mStoredName.substr(slash + 1);
            // Entry sizes are read as u32, so the high half stays 0.
            data->mFileSizeLow = uint32_t(r.mSize);
            data->mCreationTime = data->mLastAccessTime = data->mLastWriteTime = r.mFileTime;
        }
        search->mLastKey = key;
        search->mHaveLastKey = true;
        return true;
    }
    return false;
}

PakFindInfo* PakInterface::FindFirstFile(const std::string& pattern, PakFindData* data)
{
    auto search = std::make_unique<PakFindInfo>();
    if (!NormalizeName(pattern, &search->mPattern))
        return nullptr;
    if (FindNextMatch(search.get(), data))
        return search.release();
    // When neither the archive nor the disk has a match, the unique_ptr frees the search and the
    // call returns null.
    if (!StartDiskSearch(search.get(), data))
        return nullptr;
    return search.release();
}

bool PakInterface::FindNextFile(PakFindInfo* search, PakFindData* data)
{
    if (!search)
        return false;
    if (search->mDiskFiles)
        return NextDiskFile(*search->mDiskFiles, data);
    if (FindNextMatch(search, data))
        return true;
    // When the archive matches run out, the disk phase starts, so disk files follow the archive
    // matches within one search.
    return StartDiskSearch(search, data);
}

bool PakInterface::FindClose(PakFindInfo* search)
{
    // Deleting null does nothing, so the call always returns true.
    delete search;
    return true;
}
