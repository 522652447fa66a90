#pragma once
// The crash report upload: a multipart form posted to the crash-report
// server. The form carries the user's own words and possibly a demo of the
// run, so it is only ever sent to an "https://" server.
#include <map>
#include <string>

namespace Jorl {

inline constexpr const char* kCrashFormBoundary = "---------------------------7d3e1f30eec";

struct CrashReportForm {
    std::map<std::string, std::string> mFields; // the application's own, sent in name order
    std::string mProduct;
    std::string mVersion;
    std::string mUserText;
    std::string mTitle;
    std::string mText;
    bool mHasAttachment = false;
    std::string mAttachment; // the demo file's bytes
};

std::string BuildCrashReportBody(const CrashReportForm& form);
// The POST request for the body; `host` goes into the Host line.
std::string BuildCrashReportRequest(const std::string& host, const std::string& body);

// True when the upload setting names an https server.
bool IsCrashUploadAllowed(const std::string& submitHost);
// The host and port of the upload setting, without scheme or path.
std::string GetCrashUploadHost(const std::string& submitHost);

// Where the request goes: the HTTP transfer, or a stand-in in tests.
class CrashUploadChannel {
public:
    virtual ~CrashUploadChannel() = default;
    virtual void SendRequest(const std::string& url, const std::string& request) = 0;
    virtual int GetResultCode() = 0;
    virtual void RequestAbort() = 0;
    virtual void Reset() = 0;
};

// Builds the form from the shared crash state (the texts, the user's text,
// the file to attach, the application's fields) and starts the request.
void SubmitCrashReport(CrashUploadChannel& channel);

} // namespace Jorl
