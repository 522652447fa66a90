// mkpak ARCHIVE BASE [PATH...]
// Packs the files at PATH (files or folders relative to BASE; all of BASE
// when none is given) into ARCHIVE, each named by its path relative to BASE
// with '\' separators.
#include "engine/platform/files/AtomicFile.h"
#include "tools/mkpak/PakWriter.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkpak ARCHIVE BASE [PATH...]\n");
        return 2;
    }
    std::vector<std::string> paths(argv + 3, argv + argc);
    std::vector<Jorl::PakEntry> entries;
    std::string archive, error;
    if (!Jorl::CollectFiles(argv[2], paths, &entries, &error) || !Jorl::BuildPak(entries, &archive, &error)) {
        std::fprintf(stderr, "mkpak: %s\n", error.c_str());
        return 1;
    }
    if (!Jorl::Platform::WriteFileAtomically(argv[1], archive)) {
        std::fprintf(stderr, "mkpak: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("mkpak: %zu files, %zu bytes\n", entries.size(), archive.size());
    return 0;
}
