// The command line's parameter splitting on any text: every parameter it
// hands over has a name, and nothing is read out of bounds.
#include "engine/app/AppBase.h"
#include "engine/platform/headless/HeadlessBackend.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class RecordingApp : public Jorl::JorlAppBase {
public:
    RecordingApp() : JorlAppBase(std::make_unique<Jorl::Platform::HeadlessBackend>()) {}
    // Recorded instead of applied: an unknown name would end the process.
    void HandleCommandLineParam(const std::string& name, const std::string& value) override
    {
        if (name.empty())
            std::abort();
        mCount += 1 + value.size() % 2;
    }
    size_t mCount = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingApp* app = new RecordingApp();
    app->ParseCommandLineText(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
