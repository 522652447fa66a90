// mkpak [--time=SECONDS] [--exclude=PATH]... ARCHIVE BASE [PATH...]
// Packs the files at PATH (files or folders relative to BASE; all of BASE
// when none is given) into ARCHIVE, each named by its path relative to BASE
// with '\' separators. --exclude leaves out a file or folder (relative to
// BASE); --time stamps every entry with that many seconds since 1970
// instead of its file's time, so that the same files give the same archive.
#include "engine/platform/files/AtomicFile.h"
#include "tools/mkpak/PakWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    std::vector<std::string> excluded;
    bool fixedTime = false;
    int64_t seconds = 0;
    int arg = 1;
    for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
        const std::string option = argv[arg];
        if (option.rfind("--exclude=", 0) == 0 && option.size() > 10) {
            std::string path = option.substr(10);
            std::replace(path.begin(), path.end(), '/', '\\');
            excluded.push_back(path);
        } else if (option.rfind("--time=", 0) == 0 && option.size() > 7 &&
                   option.find_first_not_of("0123456789", 7) == std::string::npos && option.size() <= 7 + 12) {
            fixedTime = true;
            seconds = std::strtoll(option.c_str() + 7, nullptr, 10);
        } else {
            std::fprintf(stderr, "mkpak: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (argc - arg < 2) {
        std::fprintf(stderr, "usage: mkpak [--time=SECONDS] [--exclude=PATH]... ARCHIVE BASE [PATH...]\n");
        return 2;
    }
    std::vector<std::string> paths(argv + arg + 2, argv + argc);
    std::vector<Jorl::PakEntry> entries;
    std::string archive, error;
    if (!Jorl::CollectFiles(argv[arg + 1], paths, &entries, &error)) {
        std::fprintf(stderr, "mkpak: %s\n", error.c_str());
        return 1;
    }
    std::erase_if(entries, [&](const Jorl::PakEntry& e) {
        return std::any_of(excluded.begin(), excluded.end(), [&](const std::string& x) {
            return e.mName == x || (e.mName.size() > x.size() && e.mName.compare(0, x.size(), x) == 0 &&
                                    e.mName[x.size()] == '\\');
        });
    });
    if (fixedTime)
        for (Jorl::PakEntry& e : entries)
            e.mFileTime = Jorl::UnixTimeToFileTime(seconds);
    if (!Jorl::BuildPak(entries, &archive, &error)) {
        std::fprintf(stderr, "mkpak: %s\n", error.c_str());
        return 1;
    }
    // The game may be run by any user of the machine it is installed on.
    if (!Jorl::Platform::WriteFileAtomically(argv[arg], archive, Jorl::Platform::FileAccess::Everyone)) {
        std::fprintf(stderr, "mkpak: cannot write %s\n", argv[arg]);
        return 1;
    }
    std::printf("mkpak: %zu files, %zu bytes\n", entries.size(), archive.size());
    return 0;
}
