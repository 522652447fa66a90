#include "engine/crash/CrashUpload.h"

#include "engine/crash/CrashApp.h"
#include "engine/crash/CrashHandler.h"
#include "engine/crash/CrashWindows.h"
#include "engine/util/Buffer.h"
#include "engine/util/StringUtil.h"

namespace Jorl {
namespace {

// Each part: boundary line, disposition header with the field name, blank line, value, line end.
void AddPart(std::string& body, const std::string& name, const std::string& value)
{
    body += std::string("--") + kCrashFormBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
    body += value;
    body += "\r\n";
}

} // namespace

std::string BuildCrashReportBody(const CrashReportForm& form)
{
    std::string body;
    // A std::map, so the application's fields go first, in name order, before the fixed fields.
    for (const auto& [name, value] : form.mFields)
        AddPart(body, name, value);
    AddPart(body, "prod", form.mProduct);
    AddPart(body, "version", form.mVersion);
    AddPart(body, "usertext", form.mUserText);
    AddPart(body, "errortitle", form.mTitle);
    AddPart(body, "errortext", form.mText);
    // With mHasAttachment set but the read failed, the part is still sent with an empty body.
    if (form.mHasAttachment) {
        body += std::string("--") + kCrashFormBoundary +
                "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"tarnwick.dmo\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n";
        body += form.mAttachment;
        body += "\r\n";
    }
    // The closing boundary carries a trailing "--".
    body += std::string("--") + kCrashFormBoundary + "--\r\n";
    return body;
}

std::string BuildCrashReportRequest(const std::string& host, const std::string& body)
{
    // Content-Length is the body's byte count; the body follows the blank line that ends the
    // headers.
    return std::string("POST /grandel_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=") +
           kCrashFormBoundary + "\r\nUser-Agent: Mozilla/4.0 (compatible; tarnwick)\r\nHost: " + host +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

bool IsCrashUploadAllowed(const std::string& submitHost)
{
    return StringToLower(submitHost.substr(0, 8)) == "https://" && !GetCrashUploadHost(submitHost).empty();
}

std::string GetCrashUploadHost(const std::string& submitHost)
{
    size_t start = submitHost.find("//");
    start = start == std::string::npos ? 0 : start + 2;
    size_t slash = submitHost.find('/', start);
    return submitHost.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
}

void SubmitCrashReport(CrashUploadChannel& channel)
{
    if (!IsCrashUploadAllowed(gCrashSubmitHost))
        return;
    CrashApp* app = GetCrashApp();
    CrashReportForm form;
    if (app) {
        app->AddCrashReportFields(form.mFields);
        form.mProduct = app->GetProductName();
        form.mVersion = app->GetProductVersion();
    }
    form.mUserText = gCrashUserText;
    form.mTitle = gCrashTitle;
    form.mText = gCrashText;
    // The attachment comes only when WriteCrashReport marked a file pending.
    if (gCrashUploadPending) {
        form.mHasAttachment = true;
        Buffer file;
        if (app && app->ReadBufferFromFile(gCrashUploadFile, file, true) && file.GetData())
            form.mAttachment.assign(reinterpret_cast<const char*>(file.GetData()), size_t(file.GetDataLen()));
    }
    std::string body = BuildCrashReportBody(form);
    // The whole setting goes to the channel as the URL; only the host part goes into the Host
    // line.
    channel.SendRequest(gCrashSubmitHost, BuildCrashReportRequest(GetCrashUploadHost(gCrashSubmitHost), body));
}

} // namespace Jorl
