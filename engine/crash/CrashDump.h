#pragma once
// The game's crash dump. Once the application has initialised, the game
// installs this in place of the crash catcher: a crash then writes
// "crash_minidump.dmp" into the application-data folder and ends the
// process, without a report window.
//
// The dump is a text file of our own: the signal, the registers, the stack
// with module and segment offsets, and the loaded modules with their
// addresses. It is written inside the signal handler, so it holds no
// function names (a tool such as addr2line turns the offsets into them).
#include "engine/crash/CrashText.h"
#include "engine/platform/crash/CrashSignals.h"

namespace Jorl {

inline constexpr const char* kCrashDumpFileName = "crash_minidump.dmp";

// Fixes the dump's path (the application-data folder, or the working folder
// when there is none) and installs WriteCrashDump as the crash filter.
void InstallCrashDumpWriter();

// The filter: writes the dump; signal context.
int WriteCrashDump(const Platform::CrashRecord& record);

// The dump's text.
void FormatCrashDump(const Platform::CrashRecord& record, CrashText& out);

} // namespace Jorl
