#pragma once
// Message box flags and answers with the original platform's numbers: the
// engine passes them through and compares the answers.
#include <cstdint>
#include <string>
#include <vector>

namespace Jorl::Platform {

inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr uint32_t MB_ICONMASK = 0xF0;
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_DEFMASK = 0xF00;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct MessageBoxButton {
    int id;
    const char* label;
};

// The buttons of a box in the order shown; an unknown type shows OK.
std::vector<MessageBoxButton> MessageBoxButtons(uint32_t flags);
// The button Enter picks (MB_DEFBUTTONn, the first when out of range).
int MessageBoxDefaultButton(uint32_t flags);
// The answer when no box can be shown: the one that declines or stops, so a
// caller that retries on "Retry" or proceeds on "Yes" does neither.
int MessageBoxUnattendedAnswer(uint32_t flags);

// One box as it was asked and answered (headless transcripts, stderr).
struct MessageBoxRecord {
    std::wstring caption;
    std::wstring text;
    uint32_t flags = 0;
    int answer = 0;
};

// "caption: text" and the buttons, for a box nobody can see.
std::string DescribeMessageBox(const MessageBoxRecord& box);

} // namespace Jorl::Platform
