/*
 * Collects files into named entries and packs them into a pak archive. CollectFiles walks the
 * given files and folders, reads each into a PakEntry named relative to the base, and sorts them
 * by name. BuildPak then writes the archive: a magic word, a zero word, one directory record per
 * entry, a 0x80 end byte, and the entries' data concatenated in the same order. A caller may drop
 * or restamp entries between the two calls. All integers are little-endian.
 */
#include "tools/mkpak/PakWriter.h"

#include "engine/util/StringUtil.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace Jorl {
namespace {

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

void PutU64(std::string& out, uint64_t v)
{
    // Low word first, keeping the whole value little-endian.
    PutU32(out, uint32_t(v));
    PutU32(out, uint32_t(v >> 32));
}

bool ReadWholeFile(const fs::path& path, std::string* data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    // bad() after the copy catches a read error partway through the file.
    if (in.bad())
        return false;
    *data = std::move(s).str();
    return true;
}

bool AddFile(const fs::path& base, const fs::path& file, std::vector<PakEntry>* entries, std::string* error)
{
    PakEntry e;
    // By the path, not by where a link points: a linked file keeps its own
    // name in the archive.
    std::string name = file.lexically_relative(base).generic_string();
    // A name that climbs out of the base keeps its ".." parts.
    std::replace(name.begin(), name.end(), '/', '\\');
    e.mName = name;
    if (!ReadWholeFile(file, &e.mData)) {
        *error = "cannot read " + file.string();
        return false;
    }
    std::error_code ec;
    auto time = fs::last_write_time(file, ec);
    // When the time cannot be read, mFileTime stays 0.
    if (!ec) {
        auto sys = std::chrono::file_clock::to_sys(time);
        e.mFileTime = UnixTimeToFileTime(std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count());
    }
    entries->push_back(std::move(e));
    return true;
}

} // namespace

uint64_t UnixTimeToFileTime(int64_t seconds)
{
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    int64_t s = seconds + kSecondsFrom1601To1970;
    // Time 0 gives 116444736000000000; times before 1601 become 0.
    return s < 0 ? 0 : uint64_t(s) * 10000000ULL;
}

bool BuildPak(const std::vector<PakEntry>& entries, std::string* archive, std::string* error)
{
    // Upper-cased names, so "a.txt" and "A.TXT" collide.
    std::set<std::string> keys;
    std::string out;
    PutU32(out, 0xBAC04AC0);
    PutU32(out, 0);
    for (const PakEntry& e : entries) {
        if (e.mName.empty() || e.mName.size() > 255) {
            *error = "name must be 1 to 255 bytes: " + e.mName;
            return false;
        }
        if (!keys.insert(StringToUpper(e.mName)).second) {
            *error = "two entries differ only in case: " + e.mName;
            return false;
        }
        if (e.mData.size() > 0xFFFFFFFFull) {
            *error = "entry too large: " + e.mName;
            return false;
        }
        // Each record is flag byte 0, a name-length byte, the name, a 32-bit size and a 64-bit
        // file time; 0x80 in the flag position ends the directory.
        out += char(0);
        out += char(e.mName.size());
        out += e.mName;
        PutU32(out, uint32_t(e.mData.size()));
        PutU64(out, e.mFileTime);
    }
    out += char(0x80);
    // Data follows in directory order, so each entry's offset is the sum of the earlier sizes.
    for (const PakEntry& e : entries)
        out += e.mData;
    *archive = std::move(out);
    return true;
}

bool CollectFiles(const std::string& baseText, const std::vector<std::string>& paths, std::vector<PakEntry>* entries,
                  std::string* error)
{
    const fs::path base = baseText.empty() ? fs::path(".") : fs::path(baseText);
    std::vector<fs::path> roots;
    if (paths.empty())
        roots.push_back(base);
    for (const std::string& p : paths)
        roots.push_back(base / p);

    std::error_code ec;
    for (const fs::path& root : roots) {
        if (fs::is_regular_file(root, ec)) {
            if (!AddFile(base, root, entries, error))
                return false;
            continue;
        }
        if (!fs::is_directory(root, ec)) {
            *error = "no such file or folder: " + root.string();
            return false;
        }
        // The walk stops at the first error, which is reported below.
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_regular_file(ec) && !AddFile(base, it->path(), entries, error))
                return false;
        }
        if (ec) {
            *error = "cannot list " + root.string() + ": " + ec.message();
            return false;
        }
    }
    // Byte-order sort; a file reached through two given paths appears twice, and BuildPak then
    // rejects the pair.
    std::sort(entries->begin(), entries->end(), [](const PakEntry& a, const PakEntry& b) { return a.mName < b.mName; });
    return true;
}

} // namespace Jorl
