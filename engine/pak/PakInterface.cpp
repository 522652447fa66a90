/*
 * Maps pak archives into memory, checks their header, reads each directory in full and merges its
 * entries into one sorted map, then serves reads either from the mapped bytes or from disk files.
 * AddPakFile must run before FOpen can find an archive's entries; until then every read goes to
 * disk. The static GlobalPakInterface builds gPakInterface before main, and its constructor
 * publishes it in gPublished, where GetPakInterface finds it. A handle from FOpen holds a share of
 * the archive mapping, so closing it with FClose is the only cleanup it needs. Each F* call given
 * a null handle returns an error value.
 */
#include "engine/pak/PakInterface.h"

#include "engine/platform/files/DiskFile.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/platform/files/MappedFile.h"
#include "engine/util/StringUtil.h"

#include <atomic>
#include <cstring>

namespace {

constexpr uint32_t kSignature = 0xBAC04AC0;
// AddPakFile accepts only this exact version; any other value is refused with the version error.
constexpr uint32_t kVersion = 0;

// The slot through which every part of the process finds the one interface.
std::atomic<PakInterfaceBase*> gPublished{nullptr};

// Assembles the value from bytes, so it reads little-endian on any host and at any alignment. The
// caller must ensure four bytes remain; for example, bytes 01 02 03 04 give 0x04030201.
uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The low word comes first, so the eight bytes are read as two little-endian halves.
uint64_t ReadU64(const uint8_t* p) { return uint64_t(ReadU32(p)) | uint64_t(ReadU32(p + 4)) << 32; }

// True only for "r", "rb" or "rt" in any case; "r+" fails on its second character and "rwb" fails
// on its length, so those modes go to disk.
bool IsArchiveMode(const char* mode)
{
    if (!mode)
        return false;
    // Lowers ASCII letters only.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    size_t n = std::strlen(mode);
    if (n == 0 || n > 2 || lower(mode[0]) != 'r')
        return false;
    return n == 1 || lower(mode[1]) == 'b' || lower(mode[1]) == 't';
}

struct GlobalPakInterface {
    GlobalPakInterface() { gPakInterface = new PakInterface; }
    ~GlobalPakInterface()
    {
        delete gPakInterface;
        gPakInterface = nullptr;
    }
};

} // namespace

PakInterface* gPakInterface = nullptr;
static GlobalPakInterface gGlobalPakInterface;

// The acquire load pairs with the publishing exchange. The result is null before the interface is
// built and after it is destroyed.
PakInterfaceBase* GetPakInterface() { return gPublished.load(std::memory_order_acquire); }

int PakInterfaceBase::Reserved1(void*, int) { return 0; }
void* PakInterfaceBase::Reserved2(void* first, int, int) { return first; }

PakInterface::PakInterface()
{
    PakInterfaceBase* expected = nullptr;
    // When another interface is already published, the exchange fails and leaves it in place, so
    // the first one built stays published.
    gPublished.compare_exchange_strong(expected, this, std::memory_order_acq_rel);
}

PakInterface::~PakInterface()
{
    PakInterfaceBase* expected = this;
    // Clears the slot only when this object is the one published, so destroying a second instance
    // leaves the first reachable.
    gPublished.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

bool PakInterface::AddPakFile(const std::string& path)
{
    // The mapping is shared because every open entry handle keeps its own reference to it.
    auto mapping = std::make_shared<Jorl::Platform::MappedFile>();
    if (!mapping->Open(path))
        return false;
    const uint8_t* data = mapping->Data();
    const uint64_t size = mapping->Size();

    // Each size test comes before its read so that a short file is never read past its end.
    if (size < 4 || ReadU32(data) != kSignature) {
        mError = "Invalid File or Invalid Password.";
        return false;
    }
    if (size < 8 || ReadU32(data + 4) != kVersion) {
        mError = "Invalid Version or Invalid Password.";
        return false;
    }

    // Read the whole directory before taking anything from it, so that a
    // damaged archive adds nothing.
    struct Entry {
        std::string name;
        uint64_t offset, size, fileTime;
    };
    std::vector<Entry> entries;
    uint64_t pos = 8;
    uint64_t dataSize = 0;
    bool ended = false;
    // Each record holds a flag byte, a name-length byte, the name, a u32 size and a u64 time. No
    // offsets are stored: an entry's offset is the sum of the sizes before it.
    while (pos < size) {
        uint8_t flags = data[pos++];
        if (flags & 0x80) {
            ended = true;
            break;
        }
        // A file that ends after a flag byte leaves `ended` false, which is reported below as a
        // damaged directory.
        if (pos >= size)
            break;
        uint8_t nameLength = data[pos++];
        // Written as a subtraction so it cannot overflow, because pos is at most size here. For
        // example, a name length of 5 needs 17 bytes left.
        if (size - pos < uint64_t(nameLength) + 12)
            break;
        const char* name = reinterpret_cast<const char*>(data + pos);
        // A name ends at its first zero byte, as a stored C string would.
        size_t length = strnlen(name, nameLength);
        pos += nameLength;
        // The offset is relative to the start of the data area, which is known only once the end
        // byte has been found.
        Entry e{std::string(name, length), dataSize, ReadU32(data + pos), ReadU64(data + pos + 4)};
        pos += 12;
        dataSize += e.size;
        entries.push_back(std::move(e));
    }
    // Every entry must lie inside the file.
    if (!ended || dataSize > size - pos) {
        mError = "Damaged Archive Directory.";
        return false;
    }
    // The entries' data starts right after the end byte.
    const uint64_t dataStart = pos;

    auto collection = std::make_unique<PakCollection>();
    collection->mMapping = std::move(mapping);
    PakRecord self;
    self.mCollection = collection.get();
    self.mStoredName = path;
    self.mStart = 0;
    // This record spans the whole archive from offset 0, so FOpen on the archive's own path reads
    // it through the mapping. Its file time stays 0.
    self.mSize = int64_t(size);
    // Keyed as a request for the same path is, so that any spelling of it
    // that opens the archive's own file finds this record.
    std::string selfKey;
    if (!NormalizeName(path, &selfKey))
        selfKey = Jorl::StringToUpper(path);
    // operator[] overwrites any earlier record with the same key, which is how a later archive
    // replaces an earlier one.
    mDirectory[std::move(selfKey)] = std::move(self);
    for (Entry& e : entries) {
        PakRecord r;
        r.mCollection = collection.get();
        r.mFileTime = e.fileTime;
        r.mStart = int64_t(dataStart + e.offset);
        r.mSize = int64_t(e.size);
        // Entry names are only upper-cased, not normalised, so a request finds an entry only when
        // the stored name already uses single '\' separators.
        std::string key = Jorl::StringToUpper(e.name);
        r.mStoredName = std::move(e.name);
        mDirectory[std::move(key)] = std::move(r);
    }
    // mPaks owns the collection, and records point to it without owning it, so it must live as
    // long as mDirectory does.
    mPaks.push_back(std::move(collection));
    return true;
}

bool PakInterface::NormalizeName(const std::string& name, std::string* out)
{
    std::string_view src = name;
    if (!src.empty() && (src[0] == '/' || src[0] == '\\')) {
        // An absolute name inside the current folder becomes relative to it.
        std::string cwd = Jorl::Platform::CurrentFolder();
        if (!cwd.empty()) {
            if (cwd.back() != '/')
                cwd += '/';
            // Compares the first cwd.size() characters, with '/' separators and ignoring case. For
            // example, with cwd "/game/", "\GAME\data\a.png" becomes "data\a.png"; a name shorter
            // than cwd is left alone.
            std::string head = Jorl::Platform::NativePath(src.substr(0, cwd.size()));
            if (head.size() == cwd.size() && Jorl::StringToUpper(head) == Jorl::StringToUpper(cwd))
                src.remove_prefix(cwd.size());
        }
    }

    std::string& o = *out;
    o.clear();
    bool afterSeparator = false;
    for (size_t i = 0; i < src.size(); ++i) {
        char c = src[i];
        if (c == '\\' || c == '/') {
            // A run of separators collapses to one '\'.
            if (!afterSeparator)
                o += '\\';
            afterSeparator = true;
        } else if (c == '.' && afterSeparator && i + 1 < src.size() && src[i + 1] == '.') {
            // "..": drop the component written before it.
            size_t end = o.size();
            if (end > 0 && o[end - 1] == '\\')
                --end;
            size_t prev = end == 0 ? std::string::npos : o.rfind('\\', end - 1);
            // For example, with o "A\B\", end drops to 3, rfind finds index 1 and o becomes "A\",
            // so "a\b\..\c" ends as "A\C". With "A\", o becomes empty.
            o.resize(prev == std::string::npos ? 0 : prev + 1);
            ++i;
        } else {
            o += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
            afterSeparator = false;
        }
        // Checked after every character, so the 260th output character makes the call fail.
        if (o.size() > kMaxNameLength)
            return false;
    }
    return true;
}

PakFile* PakInterface::FOpen(const std::string& name, const char* mode)
{
    // A null mode returns null at once, without trying the disk.
    if (!mode)
        return nullptr;
    if (IsArchiveMode(mode)) {
        std::string key;
        // When the name is too long to normalise, or has no entry, FOpen falls through to the
        // disk.
        if (NormalizeName(name, &key)) {
            auto it = mDirectory.find(key);
            if (it != mDirectory.end()) {
                const PakRecord& r = it->second;
                auto file = new PakFile;
                // The shared mapping keeps the bytes valid after the archive's map entry is
                // replaced. The read position starts at 0.
                file->mMapping = r.mCollection->mMapping;
                file->mData = file->mMapping->Data() + r.mStart;
                file->mSize = r.mSize;
                return file;
            }
        }
    }
    auto file = std::make_unique<PakFile>();
    file->mFile = std::make_unique<Jorl::Platform::DiskFile>();
    // On failure the unique_ptr frees both objects.
    if (!file->mFile->Open(name, mode))
        return nullptr;
    return file.release();
}

int PakInterface::FClose(PakFile* file)
{
    if (!file)
        return -1;
    // An archive entry has no disk file, so closing it reports 0.
    int result = file->mFile ? file->mFile->Close() : 0;
    delete file;
    return result;
}

// These calls forward to the handle. A null handle gives -1, 0xFFFF, 0, nullptr or 1 (end of file)
// depending on the call.
int PakInterface::FSeek(PakFile* file, long offset, int origin) { return file ? file->Seek(offset, origin) : -1; }
long PakInterface::FTell(PakFile* file) { return file ? file->Tell() : -1; }
int PakInterface::FGetWC(PakFile* file) { return file ? file->GetWC() : 0xFFFF; }
size_t PakInterface::FRead(void* buffer, size_t elementSize, size_t count, PakFile* file)
{
    return file ? file->Read(buffer, elementSize, count) : 0;
}
int PakInterface::FGetC(PakFile* file) { return file ? file->GetC() : -1; }
int PakInterface::UnGetC(int c, PakFile* file) { return file ? file->UnGetC(c) : -1; }
char* PakInterface::FGetS(char* buffer, int length, PakFile* file) { return file ? file->GetS(buffer, length) : nullptr; }
int PakInterface::FEof(PakFile* file) { return file ? file->Eof() : 1; }
