// The upload's multipart form and request, byte for byte.
#include "engine/crash/CrashUpload.h"

#include <gtest/gtest.h>

#include <string>

namespace Jorl {
namespace {

// "--" and the boundary, written out.
const std::string kDash = "-----------------------------7d3e1f30eec";

// Builds one form-data part exactly as the body builder must emit it: the boundary line, the
// disposition header naming the field, a blank line, the raw value and a closing CR LF.
std::string Part(const std::string& name, const std::string& value)
{
    return kDash + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

// The fields are given as b then a, while the expected body in the first test lists a before b, so
// the builder emits the application's fields ordered by name, not in the order they were added.
CrashReportForm MakeForm()
{
    CrashReportForm form;
    form.mFields = {{"b", "2"}, {"a", "1"}};
    form.mProduct = "Game";
    form.mVersion = "v0.67";
    form.mUserText = "it broke";
    form.mTitle = "Exception at 0002:00000234";
    // The report text carries its own CR LF pairs, and the expected body shows they pass into the
    // part unescaped.
    form.mText = "Exception: ...\r\nModule: game\r\n";
    return form;
}

TEST(CrashUploadTest, BodyWithoutAttachmentEndsAfterTheReport)
{
    // The expected order is the application's fields, then prod, version, usertext, errortitle and
    // errortext, then the boundary with two extra dashes as the end marker; with mHasAttachment
    // left unset no demofile part appears.
    EXPECT_EQ(BuildCrashReportBody(MakeForm()),
              Part("a", "1") + Part("b", "2") + Part("prod", "Game") + Part("version", "v0.67") +
                  Part("usertext", "it broke") + Part("errortitle", "Exception at 0002:00000234") +
                  Part("errortext", "Exception: ...\r\nModule: game\r\n") + kDash + "--\r\n");
}

TEST(CrashUploadTest, BodyCarriesTheDemoUnchanged)
{
    CrashReportForm form = MakeForm();
    // With no application fields the body must start directly with the prod part, which the prefix
    // check below relies on.
    form.mFields.clear();
    form.mHasAttachment = true;
    // The explicit length of 7 keeps the embedded zero byte, where a constructor taking a plain C
    // string would stop; the tail check then shows binary content is copied byte for byte.
    form.mAttachment = std::string("\x78\xEF\xBE\x42\0\r\n", 7);
    std::string body = BuildCrashReportBody(form);
    std::string tail = kDash +
                       "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"tarnwick.dmo\"\r\n"
                       "Content-Type: application/octet-stream\r\n\r\n" +
                       form.mAttachment + "\r\n" + kDash + "--\r\n";
    // If the body were shorter than the tail, the subtraction below would wrap around and substr
    // would throw, so the test stops here first.
    ASSERT_GE(body.size(), tail.size());
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
    // rfind with a start of 0 only tries position 0, so this is a starts-with check.
    EXPECT_EQ(body.rfind(Part("prod", "Game"), 0), 0u);

    // A file that could not be read is an empty part.
    form.mAttachment.clear();
    // An empty attachment leaves the header's blank line followed at once by the part's closing CR
    // LF and the end marker.
    EXPECT_NE(BuildCrashReportBody(form).find("application/octet-stream\r\n\r\n\r\n" + kDash + "--\r\n"), std::string::npos);
}

TEST(CrashUploadTest, Request)
{
    // Content-Length is the byte count of the body, 3 for "abc"; the Host line takes the setting
    // as given, port included, and the header's boundary is kDash without its leading two dashes.
    EXPECT_EQ(BuildCrashReportRequest("reports.example:8443", "abc"),
              "POST /grandel_error.php HTTP/1.1\r\n"
              "Content-Type: multipart/form-data; boundary=---------------------------7d3e1f30eec\r\n"
              "User-Agent: Mozilla/4.0 (compatible; tarnwick)\r\n"
              "Host: reports.example:8443\r\n"
              "Content-Length: 3\r\n"
              "Connection: close\r\n"
              "\r\n"
              "abc");
}

TEST(CrashUploadTest, OnlyHttpsServersReceiveReports)
{
    struct Case {
        const char* mSetting;
        bool mAllowed;
        const char* mHost;
    };
    // Only settings whose scheme is https, in any letter case, with a host after it are allowed;
    // the host helper strips the scheme and any path but keeps the port, and it does so even for
    // settings that are refused.
    const Case cases[] = {
        {"", false, ""},
        {"reports.example", false, "reports.example"},
        {"reports.example:80", false, "reports.example:80"},
        {"http://reports.example", false, "reports.example"},
        {"https://", false, ""},
        {"https://reports.example", true, "reports.example"},
        {"HTTPS://reports.example:8443/submit", true, "reports.example:8443"},
    };
    for (const Case& c : cases) {
        // Streaming the setting into the failure message names the case that failed.
        EXPECT_EQ(IsCrashUploadAllowed(c.mSetting), c.mAllowed) << c.mSetting;
        EXPECT_EQ(GetCrashUploadHost(c.mSetting), c.mHost) << c.mSetting;
    }
}

} // namespace
} // namespace Jorl
