/*
 * Keeps registry-style values, each addressed by a backslash-separated key and a name, compared
 * without regard to ASCII case and carrying a type and raw bytes. SettingsMap holds them in sorted
 * order, and SerializeSettings and ParseSettings turn a map into a little-endian file and back.
 * SettingsStore provides the typed reads and writes; each one goes through Load, which returns a
 * copy of every value, or Update, which edits such a copy and keeps it only when the edit returns
 * true. MemorySettingsStore keeps its map behind a mutex. FileSettingsStore rereads its file on
 * every call and writes it under a lock file, setting damaged files aside.
 */
#include "engine/platform/settings/SettingsStore.h"

#include "engine/platform/files/AppFolders.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/files/FileSystem.h"
#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Jorl::Platform {
namespace {

// The first four bytes of every file; ParseSettings refuses anything else.
constexpr char kMagic[4] = {'J', 'S', 'T', 'G'};
// Only this version is accepted; any other number is refused, not converted.
constexpr uint32_t kVersion = 1;
// Far above what the limits per value allow in practice, far below memory trouble.
constexpr size_t kMaxFileSize = 64u << 20;

// Only A-Z are folded, by adding 32, so bytes above 0x7F compare as they are. When one string is a
// prefix of the other the shorter sorts first: "ab" against "ABC" gives -1.
int CompareNoCase(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[i];
        if (ca >= 'A' && ca <= 'Z')
            ca = (unsigned char)(ca + 32);
        if (cb >= 'A' && cb <= 'Z')
            cb = (unsigned char)(cb + 32);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Low byte first; only the low 16 bits of v are written.
void PutU16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

// A bounds-checked little-endian cursor over a byte buffer. mPos never passes mSize, so mSize -
// mPos cannot wrap, and a failed read leaves the position where it was.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool U16(uint32_t& v)
    {
        if (mSize - mPos < 2)
            return false;
        v = uint32_t(mData[mPos]) | (uint32_t(mData[mPos + 1]) << 8);
        mPos += 2;
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (mSize - mPos < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(mData[mPos + size_t(i)]) << (8 * i);
        mPos += 4;
        return true;
    }
    // p points into the caller's buffer, so it is valid only while that buffer lives.
    bool Bytes(size_t n, const uint8_t*& p)
    {
        if (mSize - mPos < n)
            return false;
        p = mData + mPos;
        mPos += n;
        return true;
    }
    bool AtEnd() const { return mPos == mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Empty names pass, and only length and embedded NUL are checked.
bool UsableName(std::string_view name)
{
    return name.size() <= kMaxSettingNameLength && name.find('\0') == std::string_view::npos;
}

} // namespace

// Splits on both slash kinds, drops empty parts and joins the rest with backslashes, keeping case:
// "/Video//Mode\" becomes "Video\Mode". An empty result means refusal, which happens for
// all-separator input, an embedded NUL or a result longer than kMaxSettingKeyLength.
std::string NormaliseSettingKey(std::string_view keyPath)
{
    if (keyPath.find('\0') != std::string_view::npos)
        return {};
    std::string out;
    std::string part;
    auto flush = [&] {
        if (part.empty())
            return;
        if (!out.empty())
            out += '\\';
        out += part;
        part.clear();
    };
    for (char c : keyPath) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += c;
    }
    flush();
    return out.size() > kMaxSettingKeyLength ? std::string() : out;
}

// Orders by key, then by name, both case-folded, so "Video"/"Width" and "VIDEO"/"width" are one
// entry.
bool SettingsMap::NoCaseLess::operator()(const Id& a, const Id& b) const
{
    int k = CompareNoCase(a.key, b.key);
    if (k != 0)
        return k < 0;
    return CompareNoCase(a.name, b.name) < 0;
}

const SettingValue* SettingsMap::Find(const std::string& key, std::string_view name) const
{
    auto it = mValues.find(Id{key, std::string(name)});
    return it == mValues.end() ? nullptr : &it->second;
}

// Erasing first is needed because emplace leaves an equivalent existing Id, and so its old
// spelling, in place.
void SettingsMap::Set(const std::string& key, std::string_view name, SettingValue value)
{
    Id id{key, std::string(name)};
    auto it = mValues.find(id);
    if (it != mValues.end())
        mValues.erase(it); // the spelling of the latest write wins
    mValues.emplace(std::move(id), std::move(value));
}

bool SettingsMap::Erase(const std::string& key, std::string_view name)
{
    return mValues.erase(Id{key, std::string(name)}) > 0;
}

// A linear scan that also counts keys holding only subkeys: "A\B" matches "a\b" and "a\b\c" but
// not "a\bc", because the next character must be a backslash.
bool SettingsMap::HasKey(const std::string& key) const
{
    for (const auto& [id, value] : mValues) {
        if (CompareNoCase(id.key, key) == 0)
            return true;
        if (id.key.size() > key.size() && id.key[key.size()] == '\\' &&
            CompareNoCase(std::string_view(id.key).substr(0, key.size()), key) == 0)
            return true;
    }
    return false;
}

// Layout: magic, version, count, then for each value a 16-bit key length, the key, a 16-bit name
// length, the name, a 32-bit type, a 32-bit data length and the data. The map's order makes the
// output the same for equal contents.
std::string SerializeSettings(const SettingsMap& settings)
{
    std::string out(kMagic, sizeof kMagic);
    PutU32(out, kVersion);
    PutU32(out, uint32_t(settings.Size()));
    for (const auto& [id, value] : settings.All()) {
        PutU16(out, uint32_t(id.key.size()));
        out += id.key;
        PutU16(out, uint32_t(id.name.size()));
        out += id.name;
        PutU32(out, value.type);
        PutU32(out, uint32_t(value.data.size()));
        out.append(reinterpret_cast<const char*>(value.data.data()), value.data.size());
    }
    return out;
}

// Any fault refuses the whole file with a message naming the value's index, and result is left
// empty.
bool ParseSettings(const uint8_t* data, size_t size, SettingsMap& result, std::string& error)
{
    // Parsed aside so that a refused file leaves nothing half-read behind.
    result = SettingsMap();
    SettingsMap out;
    Reader r(data, size);
    const uint8_t* magic = nullptr;
    uint32_t version = 0, count = 0;
    if (!r.Bytes(4, magic) || std::memcmp(magic, kMagic, 4) != 0) {
        error = "not a settings file";
        return false;
    }
    if (!r.U32(version) || version != kVersion) {
        error = "unknown settings file version";
        return false;
    }
    // The count is capped before the loop, and every length is checked against its limit before
    // its bytes are taken.
    if (!r.U32(count) || count > kMaxSettingCount) {
        error = "bad value count";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t keyLength = 0, nameLength = 0, type = 0, dataLength = 0;
        const uint8_t* key = nullptr;
        const uint8_t* name = nullptr;
        const uint8_t* bytes = nullptr;
        if (!r.U16(keyLength) || keyLength > kMaxSettingKeyLength || !r.Bytes(keyLength, key) ||
            !r.U16(nameLength) || nameLength > kMaxSettingNameLength || !r.Bytes(nameLength, name) ||
            !r.U32(type) || !r.U32(dataLength) || dataLength > kMaxSettingDataLength ||
            !r.Bytes(dataLength, bytes)) {
            error = "value " + std::to_string(i) + " is cut short or too long";
            return false;
        }
        std::string keyText(reinterpret_cast<const char*>(key), keyLength);
        std::string nameText(reinterpret_cast<const char*>(name), nameLength);
        // Keys must already be in normal form, that is non-empty with single backslashes and no
        // slashes, so a file cannot hold two spellings of one path.
        if (keyText.empty() || NormaliseSettingKey(keyText) != keyText || !UsableName(nameText)) {
            error = "value " + std::to_string(i) + " has an unusable key or name";
            return false;
        }
        // The check uses the case-free order, so "A"/"x" followed by "a"/"X" is refused as a
        // repeat.
        if (out.Find(keyText, nameText)) {
            error = "value " + std::to_string(i) + " appears twice";
            return false;
        }
        out.Set(keyText, nameText, SettingValue{type, std::vector<uint8_t>(bytes, bytes + dataLength)});
    }
    // Trailing bytes make the file invalid even when every value parsed.
    if (!r.AtEnd()) {
        error = "bytes after the last value";
        return false;
    }
    result = std::move(out);
    return true;
}

// --- SettingsStore ---

bool SettingsStore::WriteValue(std::string_view keyPath, std::string_view name, uint32_t type, const void* data,
                               size_t size)
{
    // Inputs are checked and the value copied before Update, so the edit itself only touches the
    // map. Zero bytes with null data pass, but any size with null data is refused.
    std::string key = NormaliseSettingKey(keyPath);
    if (key.empty() || !UsableName(name) || size > kMaxSettingDataLength || (size && !data))
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    SettingValue value{type, std::vector<uint8_t>(bytes, bytes + size)};
    return Update([&](SettingsMap& values) {
        // A new entry past kMaxSettingCount is refused, while replacing an existing one is allowed
        // even at the limit. Returning false means nothing is written.
        if (!values.Find(key, name) && values.Size() >= kMaxSettingCount)
            return false;
        values.Set(key, name, value);
        return true;
    });
}

bool SettingsStore::WriteValues(std::string_view keyPath, const std::vector<NamedValue>& values)
{
    std::string key = NormaliseSettingKey(keyPath);
    if (key.empty())
        return false;
    for (const NamedValue& v : values)
        if (!UsableName(v.name) || v.value.data.size() > kMaxSettingDataLength)
            return false;
    // All names are checked before Update, and a refusal partway through discards the earlier Sets
    // because the edit works on a copy. An empty list still runs Update, so a file store rewrites
    // its file.
    return Update([&](SettingsMap& all) {
        for (const NamedValue& v : values) {
            if (!all.Find(key, v.name) && all.Size() >= kMaxSettingCount)
                return false;
            all.Set(key, v.name, v.value);
        }
        return true;
    });
}

// Every read loads the whole map, which for a file store means reading and parsing the file.
std::optional<SettingValue> SettingsStore::ReadValue(std::string_view keyPath, std::string_view name)
{
    std::string key = NormaliseSettingKey(keyPath);
    if (key.empty() || !UsableName(name))
        return std::nullopt;
    SettingsMap values = Load();
    const SettingValue* v = values.Find(key, name);
    if (!v)
        return std::nullopt;
    return *v;
}

// size is the buffer's capacity on entry and the value's length on return, set even on failure so
// the caller can resize. With capacity 4 and a 10-byte value it returns false with size 10 and
// type untouched.
bool SettingsStore::ReadValue(std::string_view keyPath, std::string_view name, uint32_t& type, void* buffer,
                              uint32_t& size)
{
    std::optional<SettingValue> v = ReadValue(keyPath, name);
    if (!v)
        return false;
    uint32_t capacity = size;
    size = uint32_t(v->data.size());
    if (v->data.size() > capacity || (size && !buffer))
        return false;
    type = v->type;
    if (size)
        std::memcpy(buffer, v->data.data(), size);
    return true;
}

bool SettingsStore::EraseValue(std::string_view keyPath, std::string_view name)
{
    std::string key = NormaliseSettingKey(keyPath);
    if (key.empty() || !UsableName(name))
        return false;
    // Erasing a value that is not there returns false, so nothing is written.
    return Update([&](SettingsMap& values) { return values.Erase(key, name); });
}

bool SettingsStore::KeyExists(std::string_view keyPath)
{
    std::string key = NormaliseSettingKey(keyPath);
    return !key.empty() && Load().HasKey(key);
}

bool SettingsStore::WriteString(std::string_view keyPath, std::string_view name, std::string_view text)
{
    // The text's bytes are stored without a terminator.
    return WriteValue(keyPath, name, REG_SZ, text.data(), text.size());
}

bool SettingsStore::WriteDword(std::string_view keyPath, std::string_view name, uint32_t value)
{
    // Stored low byte first whatever the host's byte order, as ReadDword expects.
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return WriteValue(keyPath, name, REG_DWORD, bytes, 4);
}

bool SettingsStore::ReadDword(std::string_view keyPath, std::string_view name, uint32_t& value)
{
    std::optional<SettingValue> v = ReadValue(keyPath, name);
    // The type and a length of exactly 4 are both required.
    if (!v || v->type != REG_DWORD || v->data.size() != 4)
        return false;
    value = uint32_t(v->data[0]) | (uint32_t(v->data[1]) << 8) | (uint32_t(v->data[2]) << 16) |
            (uint32_t(v->data[3]) << 24);
    return true;
}

bool SettingsStore::ReadString(std::string_view keyPath, std::string_view name, std::string& text)
{
    std::optional<SettingValue> v = ReadValue(keyPath, name);
    if (!v || v->type != REG_SZ)
        return false;
    // Bytes are copied as they are, embedded zeros included.
    text.assign(v->data.begin(), v->data.end());
    return true;
}

// --- MemorySettingsStore ---

SettingsMap MemorySettingsStore::Load()
{
    std::lock_guard lock(mMutex);
    return mValues;
}

// The edit runs on a copy under the lock, and the copy replaces mValues only when the edit returns
// true.
bool MemorySettingsStore::Update(const std::function<bool(SettingsMap&)>& change)
{
    std::lock_guard lock(mMutex);
    SettingsMap values = mValues;
    if (!change(values))
        return false;
    mValues = std::move(values);
    return true;
}

// --- FileSettingsStore ---

std::string FileSettingsStore::LastError() const
{
    std::lock_guard lock(mMutex);
    return mLastError;
}

// Called with mMutex held by Load and Update, since it writes mLastError. A missing file is an
// empty map and success. Other open failures return false with damaged unset. A file that is not
// regular, is too large or does not parse returns false with damaged set.
bool FileSettingsStore::Read(SettingsMap& out, bool& damaged)
{
    damaged = false;
    out = SettingsMap();
    int fd = open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            mLastError.clear();
            return true;
        }
        mLastError = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    struct stat st{};
    std::string error;
    // A failed fstat is reported as not a regular file as well.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) {
        error = "not a regular file";
    } else if (size_t(st.st_size) > kMaxFileSize) {
        error = "file too large";
        ok = false;
    }
    std::vector<uint8_t> bytes;
    if (ok) {
        bytes.resize(size_t(st.st_size));
        size_t got = 0;
        // The loop retries reads interrupted by signals and stops at end of file or on error. A
        // file that shrank meanwhile is parsed as read and so fails as damaged.
        while (got < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        bytes.resize(got);
        ok = ParseSettings(bytes.data(), bytes.size(), out, error);
    }
    close(fd);
    if (!ok) {
        damaged = true;
        mLastError = mPath + ": " + error;
        out = SettingsMap();
        return false;
    }
    mLastError.clear();
    return true;
}

// Failures are not passed on: an unreadable or damaged file loads as empty, and LastError holds
// the reason.
SettingsMap FileSettingsStore::Load()
{
    std::lock_guard lock(mMutex);
    SettingsMap values;
    bool damaged = false;
    Read(values, damaged);
    return values;
}

bool FileSettingsStore::Update(const std::function<bool(SettingsMap&)>& change)
{
    std::lock_guard lock(mMutex);
    if (mPath.empty())
        return false;
    // A slash at position 0 makes no folder. The result of MakeFolderTree is not checked, so a
    // failure there shows only when the write fails.
    size_t slash = mPath.rfind('/');
    if (slash != std::string::npos && slash > 0)
        MakeFolderTree(mPath.substr(0, slash));

    // Other copies of the program write the same file: one at a time.
    std::string lockPath = mPath + ".lock";
    // The lock lives in its own file because the data file is replaced by a new one on each write.
    // O_NOFOLLOW refuses a symbolic link at the lock path.
    int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return false;
    bool locked = false;
    // Up to 200 tries 10 ms apart, about two seconds, before giving up.
    for (int attempt = 0; attempt < 200 && !locked; ++attempt) {
        locked = flock(lockFd, LOCK_EX | LOCK_NB) == 0;
        if (!locked)
            usleep(10000); // real time: the other writer is another process
    }
    if (!locked) {
        close(lockFd);
        return false;
    }

    SettingsMap values;
    bool damaged = false;
    // A damaged file is renamed to ".damaged", replacing any earlier one, and the edit starts from
    // the empty map Read left. Other read failures, such as no permission, stop here without
    // writing.
    bool ok = Read(values, damaged) || damaged;
    if (ok && damaged) {
        std::string aside = mPath + ".damaged";
        ok = std::rename(mPath.c_str(), aside.c_str()) == 0;
    }
    if (ok)
        ok = change(values) && WriteFileAtomically(mPath, SerializeSettings(values));
    flock(lockFd, LOCK_UN);
    close(lockFd);
    return ok;
}

// Empty when no config folder is known; a FileSettingsStore with an empty path refuses every
// Update.
std::string DefaultSettingsFile()
{
    std::string config = ConfigHomeFolder();
    return config.empty() ? std::string() : config + "/jorl/settings.dat";
}

} // namespace Jorl::Platform
