/*
 * Describes the display adapter. It hashes a description into a stable 16-byte id and spots
 * software rasterisers by name in any letter case. It also gives the folder that bare driver names
 * live in and the UTC year of a file's last write.
 */
#include "engine/platform/video/Adapter.h"

#include "engine/util/Fnv1a.h"

#include <cctype>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Jorl::Platform {

void AdapterGuidFromText(std::string_view text, uint8_t out[16])
{
    // Two FNV-1a runs with different offsets: stable across runs and builds.
    const uint64_t a = Fnv1a64().Add(text).Value();
    const uint64_t b = Fnv1a64(0x84222325cbf29ce4ull).Add(text).Value();
    // Each hash is laid out low byte first: a fills bytes 0–7 and b fills bytes 8–15.
    for (int i = 0; i < 8; ++i) {
        out[i] = uint8_t(a >> (8 * i));
        out[8 + i] = uint8_t(b >> (8 * i));
    }
}

bool IsSoftwareRasteriser(std::string_view renderer)
{
    // The rasterisers that stand in for 3-D hardware where there is none.
    static constexpr std::string_view kNames[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                                  "swiftshader", "lavapipe"};
    // The renderer string is lowercased and searched for each name as a substring, so "Mesa
    // LLVMpipe" matches.
    std::string lower(renderer);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (std::string_view name : kNames)
        if (lower.find(name) != std::string::npos)
            return true;
    return false;
}

std::string SystemLibraryFolder() { return "/usr/lib"; }

int FileLastWriteYear(const std::string& path)
{
    if (path.empty())
        return 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st {};
    // Directories, devices and any failed fstat all give 0.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!ok)
        return 0;
    using namespace std::chrono;
    // The time is floored to whole days, so times before 1970 fall on the right earlier day, and
    // the year is read in UTC.
    const sys_days day = floor<days>(sys_seconds(seconds(st.st_mtime)));
    return int(year_month_day(day).year());
}

} // namespace Jorl::Platform
