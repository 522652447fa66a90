#pragma once
// Work a crash needs beyond what a signal handler may do runs here.
#include "engine/platform/crash/CrashSignals.h"

namespace Jorl::Platform {

// The follow-up thread: started before any crash, it waits until a filter
// calls RunCrashFollowUp, then runs the follow-up in an ordinary thread
// context while the faulting thread waits. The wait gives up after a time
// limit (the faulting thread may hold a lock the follow-up needs) unless the
// follow-up calls CrashFollowUpWaitsForUser, which lifts the limit while a
// person looks at a window.
using CrashFollowUp = void (*)(const CrashRecord& record);
bool StartCrashFollowUpThread();
void StopCrashFollowUpThread();
// Signal context. False when there is no follow-up thread, the crash is on
// that thread itself, or the time limit ran out.
bool RunCrashFollowUp(const CrashRecord& record, CrashFollowUp followUp);
void CrashFollowUpWaitsForUser();
// The time limit for the follow-up before it lifts it, in milliseconds.
void SetCrashFollowUpTimeLimit(int milliseconds);

// True on the follow-up thread itself; signal context.
bool IsCrashFollowUpThread();

} // namespace Jorl::Platform
