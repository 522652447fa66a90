#pragma once
// What the crash catcher and its report windows ask of the application. The
// application base implements this and registers itself while it is built;
// until then there is no application and the report carries only what the
// crash catcher finds itself.
//
// All of these are called on the crash follow-up thread while the thread
// that crashed waits (other threads keep running), and only after a crash.
#include "engine/util/Buffer.h"

#include <map>
#include <string>

namespace Jorl {

class CrashApp {
public:
    virtual ~CrashApp() = default;

    // Silence the sound, hide the main window, show the system arrow.
    virtual void PrepareForCrashReport() = 0;
    // The report's lines about the application (product, version, time
    // since start, full screen, main thread), each ending in "\r\n".
    virtual std::string GetCrashInfoText() = 0;
    // A file the upload sends in place of a recorded demo; empty for none.
    virtual std::string GetCrashUploadFile() { return std::string(); }
    // Extra form fields of the upload, name to value.
    virtual void AddCrashReportFields(std::map<std::string, std::string>& fields) { (void)fields; }
    virtual std::string GetProductName() = 0;
    virtual std::string GetProductVersion() = 0;
    // A whole file into a buffer; false when it cannot be read.
    virtual bool ReadBufferFromFile(const std::string& path, Buffer& buffer, bool noDemoSync) = 0;
};

// The registered application, or null. Set by the application base's
// constructor and cleared by its destructor.
void SetCrashApp(CrashApp* app);
CrashApp* GetCrashApp();

} // namespace Jorl
