#pragma once
// What the fonts need of the application that owns them: its table of
// shared images, through which descriptors load their layer images, and
// its fatal error box, which shows descriptor errors. The application base
// implements this; the fonts sit below it and reach it only through here.
#include <string>

#include "engine/image/SharedImage.h"

namespace Jorl {

class FontHost {
public:
    // Any thread. Loads the named picture on first use and runs `finish` on
    // it before anybody is handed it; isNew tells whether this call made the
    // table entry.
    virtual SharedImageHandle GetSharedImage(const std::string& name, const std::string& variant, bool* isNew,
                                             const SharedImageFinish& finish = {}) = 0;
    // Any thread; a box raised off the main thread is shown by the main
    // thread.
    virtual void ShowFatalErrorBox(const std::wstring& text) = 0;

protected:
    ~FontHost() = default;
};

} // namespace Jorl
