// The points where demo recording and playback meet the application base.
// The demo stream itself (its file, records and playback controls) is not
// part of the program yet: recording writes nothing and playback cannot
// start.
#include "engine/app/AppBase.h"

namespace Jorl {

void JorlAppBase::PlayDemoCommands() {}

bool JorlAppBase::ReadDemoHeader(std::string& error)
{
    error = "Demo playback is not available.";
    return false;
}

void JorlAppBase::ReadDemoFirstRecord() {}

void JorlAppBase::WriteDemoFile() {}

void JorlAppBase::WriteDemoRecordHeader() {}

void JorlAppBase::RecordDeferredMessage(const Platform::Message&) {}

void JorlAppBase::RecordRefreshRate() {}

void JorlAppBase::SyncDemoString(std::string&) {}

void JorlAppBase::DemoPlaybackKey(Platform::WParam) {}

void JorlAppBase::RecordLoadingCompleted() {}

void JorlAppBase::RecordMouseInWindow(bool) {}

} // namespace Jorl
