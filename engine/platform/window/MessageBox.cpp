/*
 * Maps the type and default-button fields of message box flags to buttons and answers, and renders
 * an answered box as one line of text. The default button and the description both rebuild the
 * list from MessageBoxButtons, so the order there decides which button MB_DEFBUTTONn names.
 */
#include "engine/platform/window/MessageBox.h"

#include "engine/platform/system/TextEncoding.h"

namespace Jorl::Platform {

std::vector<MessageBoxButton> MessageBoxButtons(uint32_t flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

int MessageBoxDefaultButton(uint32_t flags)
{
    std::vector<MessageBoxButton> buttons = MessageBoxButtons(flags);
    // The default field holds a zero-based index: MB_DEFBUTTON2 (0x100) gives 1. With MB_OK the
    // list has one button, so index 1 falls back to IDOK.
    size_t index = (flags & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index].id : buttons[0].id;
}

int MessageBoxUnattendedAnswer(uint32_t flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

std::string DescribeMessageBox(const MessageBoxRecord& box)
{
    std::string text = Utf16ToUtf8(box.caption) + ": " + Utf16ToUtf8(box.text) + " [";
    bool first = true;
    for (const MessageBoxButton& b : MessageBoxButtons(box.flags)) {
        if (!first)
            text += '/';
        text += b.label;
        first = false;
    }
    text += "]";
    // Appends the label whose id matches the answer, so MB_YESNO answered IDNO gives "Save: Quit?
    // [Yes/No] -> No". An answer that matches no listed button adds nothing.
    for (const MessageBoxButton& b : MessageBoxButtons(box.flags))
        if (b.id == box.answer)
            text += std::string(" -> ") + b.label;
    return text;
}

} // namespace Jorl::Platform
