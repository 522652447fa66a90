/*
 * Maps a code address of the running process to the name of the function that holds it.
 * LookupSymbol asks dl_iterate_phdr which loaded module has a PT_LOAD segment covering the
 * address, then gets that module's function symbols from its file on disk, sorted by start. Each
 * path's table is parsed once and cached behind a mutex. The address minus the module's load bias
 * is binary-searched in the table, and the found name is demangled through the C++ ABI.
 */
#include "engine/platform/crash/Backtrace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <fcntl.h>
#include <link.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Jorl::Platform {
namespace {

// mValue is the symbol's start as the file gives it, before any load bias; mSize is zero when the
// file gives no size.
struct Symbol {
    uint64_t mValue;
    uint64_t mSize;
    std::string mName;
};

using SymbolTable = std::vector<Symbol>;

// Reads exactly size bytes, looping over short preads, and refuses any range not wholly inside the
// file. The test is written as size > fileSize - offset so the sum cannot overflow: with fileSize
// 100, offset 90 and size 20, 20 > 10 gives false.
bool ReadAt(int fd, uint64_t offset, void* data, size_t size, uint64_t fileSize)
{
    if (offset > fileSize || size > fileSize - offset)
        return false;
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = pread(fd, p, size, off_t(offset));
        // Zero means end of file before the range was filled, which fails like an error.
        if (n <= 0)
            return false;
        p += n;
        offset += uint64_t(n);
        size -= size_t(n);
    }
    return true;
}

// The function symbols of one ELF file: its full symbol table when it has
// one, else the dynamic one. Anything malformed gives what was read so far.
SymbolTable ReadSymbols(const std::string& path)
{
    SymbolTable table;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return table;
    struct stat st{};
    ElfW(Ehdr) eh;
    uint64_t fileSize = 0;
    // Rejects a file without the ELF magic, with section headers of another size than this build's
    // (another ELF class), or with no sections.
    if (fstat(fd, &st) != 0 || (fileSize = uint64_t(st.st_size), !ReadAt(fd, 0, &eh, sizeof eh, fileSize)) ||
        std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_shentsize != sizeof(ElfW(Shdr)) || eh.e_shnum == 0) {
        close(fd);
        return table;
    }
    std::vector<ElfW(Shdr)> sections(eh.e_shnum);
    if (!ReadAt(fd, eh.e_shoff, sections.data(), sections.size() * sizeof(ElfW(Shdr)), fileSize)) {
        close(fd);
        return table;
    }
    const ElfW(Shdr)* symtab = nullptr;
    // The full table wins when present; the dynamic one, which a stripped file still has, is the
    // fallback.
    for (const auto& s : sections)
        if (s.sh_type == SHT_SYMTAB)
            symtab = &s;
    if (!symtab)
        for (const auto& s : sections)
            if (s.sh_type == SHT_DYNSYM)
                symtab = &s;
    // sh_link names the string table section and must index the headers just read.
    if (!symtab || symtab->sh_entsize != sizeof(ElfW(Sym)) || symtab->sh_link >= sections.size()) {
        close(fd);
        return table;
    }
    const ElfW(Shdr)& strtab = sections[symtab->sh_link];
    // A size that is not a multiple of the entry size drops the partial last entry.
    std::vector<ElfW(Sym)> syms(symtab->sh_size / sizeof(ElfW(Sym)));
    std::vector<char> strings(strtab.sh_size);
    bool ok = ReadAt(fd, symtab->sh_offset, syms.data(), syms.size() * sizeof(ElfW(Sym)), fileSize) &&
              ReadAt(fd, strtab.sh_offset, strings.data(), strings.size(), fileSize);
    close(fd);
    if (!ok)
        return table;
    for (const auto& s : syms) {
        int type = ELF64_ST_TYPE(s.st_info);
        // Keeps defined functions only, including GNU indirect ones; imports, zero addresses and
        // names past the string table are skipped.
        if ((type != STT_FUNC && type != STT_GNU_IFUNC) || s.st_shndx == SHN_UNDEF || s.st_value == 0 ||
            s.st_name >= strings.size())
            continue;
        const char* name = strings.data() + s.st_name;
        size_t length = strnlen(name, strings.size() - s.st_name);
        // A name that runs to the end of the table without a terminator is dropped.
        if (length == 0 || s.st_name + length >= strings.size())
            continue;
        table.push_back(Symbol{s.st_value, s.st_size, std::string(name, length)});
    }
    // Sorted by start for the upper_bound in LookupSymbol.
    std::sort(table.begin(), table.end(), [](const Symbol& a, const Symbol& b) { return a.mValue < b.mValue; });
    return table;
}

std::mutex gCacheLock;
std::map<std::string, std::shared_ptr<const SymbolTable>>& Cache()
{
    // Allocated and never freed, so lookups made during static destruction still find the map.
    static auto* cache = new std::map<std::string, std::shared_ptr<const SymbolTable>>();
    return *cache;
}

std::shared_ptr<const SymbolTable> SymbolsOf(const std::string& path)
{
    // The lock is held across the file read, so two first lookups of one path parse it once. A
    // failed read caches an empty table and the file is not read again.
    std::lock_guard<std::mutex> lock(gCacheLock);
    auto& cache = Cache();
    auto it = cache.find(path);
    if (it != cache.end())
        return it->second;
    auto table = std::make_shared<const SymbolTable>(ReadSymbols(path));
    cache[path] = table;
    return table;
}

struct ModuleQuery {
    uintptr_t mAddress = 0;
    bool mFound = false;
    uintptr_t mBias = 0;
    std::string mPath;
};

// Returning 1 stops dl_iterate_phdr at the first module with a loadable segment that holds the
// address.
int FindModule(dl_phdr_info* info, size_t, void* data)
{
    auto* q = static_cast<ModuleQuery*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (q->mAddress >= start && q->mAddress < start + ph.p_memsz) {
            q->mFound = true;
            q->mBias = info->dlpi_addr;
            // The main program is listed with an empty name; LookupSymbol then asks
            // /proc/self/exe.
            q->mPath = info->dlpi_name ? info->dlpi_name : "";
            return 1;
        }
    }
    return 0;
}

std::string ProgramPath()
{
    char buffer[4096];
    // readlink does not terminate the buffer, so only n bytes are taken; paths longer than 4095
    // bytes come back cut.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

} // namespace

bool LookupSymbol(uintptr_t address, bool returnAddress, SymbolInfo& info)
{
    info = SymbolInfo();
    // A call that is the last instruction of f returns to the first byte of the next function; one
    // byte back lies inside f.
    uintptr_t probe = returnAddress && address > 0 ? address - 1 : address;
    ModuleQuery q;
    q.mAddress = probe;
    dl_iterate_phdr(&FindModule, &q);
    if (!q.mFound)
        return false;
    info.mModulePath = q.mPath.empty() ? ProgramPath() : q.mPath;
    if (info.mModulePath.empty() || info.mModulePath[0] != '/')
        return false; // the vdso has no file to read
    auto table = SymbolsOf(info.mModulePath);
    // Brings the address into the symbol table's terms: bias 0x7f0000000000 and probe
    // 0x7f0000001234 give 0x1234.
    uint64_t rva = probe - q.mBias;
    // The first symbol that starts after rva; the one before it is the last that starts at or
    // before.
    auto it = std::upper_bound(table->begin(), table->end(), rva, [](uint64_t v, const Symbol& s) { return v < s.mValue; });
    if (it == table->begin())
        return false;
    --it;
    // A symbol of size zero is taken to reach up to the next one.
    if (it->mSize != 0 && rva >= it->mValue + it->mSize)
        return false;
    info.mName = DemangleSymbol(it->mName);
    // Uses the address as given, not the probe: a symbol at 0x1200 and an address at rva 0x1234
    // give 0x34.
    info.mDisplacement = (address - q.mBias) - it->mValue;
    return true;
}

std::string DemangleSymbol(const std::string& name)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer and status 0 on success. A name that is not mangled
    // fails and comes back as given.
    char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !readable) {
        std::free(readable);
        return name;
    }
    std::string result(readable);
    std::free(readable);
    return result;
}

} // namespace Jorl::Platform
