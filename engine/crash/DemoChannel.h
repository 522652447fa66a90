#pragma once
// The application's demo recording and playback, as the readers of outside
// data below the application base see it: while recording, each value that
// came from outside is appended to the demo stream; while playing back, it
// is taken from the stream instead. The application base implements this
// and registers it; with none registered every reader passes its values
// through untouched.
#include "engine/util/Buffer.h"

#include <string>

namespace Jorl {

// Long-record commands of the demo stream used here.
inline constexpr int kDemoCommandHttpResult = 17;
inline constexpr int kDemoCommandFiller = 31;

class DemoChannel {
public:
    virtual ~DemoChannel() = default;

    virtual bool IsRecordingDemo() = 0;
    virtual bool IsPlayingDemo() = 0;
    virtual Buffer& GetDemoBuffer() = 0;

    // Recording: the header of a record at the current update; the caller
    // writes the short flag, the command and the payload.
    virtual void WriteDemoRecordHeader() = 0;
    // Playing: reads the next record's header when it has not been read
    // yet; true when that record is due at the current update.
    virtual bool ReadDemoRecordHeader() = 0;
    // The header read last: short record, and its (sub-)command.
    virtual bool IsDemoShortRecord() = 0;
    virtual int GetDemoCommand() = 0;
    // The record whose header was read last has been consumed; the next
    // reader reads a new header.
    virtual void ConsumeDemoRecord() = 0;

    // Writes the demo file when recording; its name.
    virtual void WriteDemoFile() = 0;
    virtual std::string GetDemoFileName() = 0;
    // Ends recording and playback (after a crash).
    virtual void StopDemo() = 0;
};

void SetDemoChannel(DemoChannel* channel);
DemoChannel* GetDemoChannel();

} // namespace Jorl
