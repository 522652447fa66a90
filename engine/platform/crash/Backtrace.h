#pragma once
// Symbol names for code addresses of this process, read from the symbol
// tables of the program and its shared libraries. For ordinary thread
// context only (it reads files and allocates).
#include <cstdint>
#include <string>

namespace Jorl::Platform {

struct SymbolInfo {
    std::string mName;          // demangled where it is a C++ name
    uint64_t mDisplacement = 0; // the address minus the symbol's start
    std::string mModulePath;
};

// The function that holds `address`. A return address (every frame of a
// stack but the innermost) is looked up one byte back, so a call that ends
// its function still names the caller.
bool LookupSymbol(uintptr_t address, bool returnAddress, SymbolInfo& info);

// The readable form of a C++ symbol name; any other name as it stands.
std::string DemangleSymbol(const std::string& name);

} // namespace Jorl::Platform
