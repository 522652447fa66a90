// Any bytes as a demo file: the reader refuses or takes them, and a taken
// stream is played to its end through the input records and every reader
// of outside data, without reading out of bounds or taking memory the file
// does not hold.
#include "engine/app/AppBase.h"
#include "engine/app/DemoFile.h"
#include "engine/platform/headless/HeadlessBackend.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class PlaybackApp : public Jorl::JorlAppBase {
public:
    PlaybackApp() : JorlAppBase(std::make_unique<Jorl::Platform::HeadlessBackend>())
    {
        mRegistryKey = "Fuzz";
        mProductVersion = "v1";
    }
    // A recorded close ends the replay here; the process goes on.
    void Shutdown() override { mClosing = true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PlaybackApp* app = new PlaybackApp();
    Jorl::DemoFileContents contents;
    std::string error;
    if (!Jorl::ParseDemoFile(data, size, app->mProductVersion, contents, error))
        return 0;

    app->mClosing = false;
    app->mDemo.mPlaying = true;
    app->mDemo.mClosing = false;
    app->mUpdateCount = 0;
    app->mDemo.mLastUpdate = 0;
    app->mDemo.mNeedHeader = true;
    app->mDemo.mBuffer.Clear();
    app->mDemo.mBuffer.SetData(contents.mStream.data(), int(contents.mStream.size()));

    for (int step = 0; step < 4096 && !app->mDemo.mBuffer.AtEnd() && !app->mClosing; ++step) {
        app->PlayDemoCommands();
        switch (step % 6) {
        case 0: {
            std::string text;
            app->SyncDemoString(text);
            break;
        }
        case 1: {
            int value = 0;
            app->RegistryReadInteger("Value", value);
            break;
        }
        case 2: {
            char small[3];
            uint32_t type = 0;
            uint32_t capacity = sizeof(small);
            app->RegistryRead("Small", type, small, capacity);
            break;
        }
        case 3: {
            Jorl::Buffer buffer;
            app->ReadBufferFromFile("none.bin", buffer, false);
            break;
        }
        case 4:
            app->RegistryWriteInteger("Value", 1);
            break;
        default: {
            bool flag = false;
            app->SyncDemoBool(flag);
            break;
        }
        }
        ++app->mUpdateCount;
    }
    app->mDemo.mPlaying = false;
    return 0;
}
