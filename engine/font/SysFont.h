#pragma once
// A font of the system's own faces. Drawing and measuring come with the
// font work; until then a system font only keeps what it was made with.
#include "engine/font/Font.h"

#include <string>

namespace Jorl {

class JorlAppBase;

class SysFont : public Font {
public:
    static constexpr int kAnsiCharset = 0;

    SysFont(JorlAppBase* application, const std::string& face, int pointSize, int charSet, bool bold, bool italic,
            bool underline);
    SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline);

    Font* Duplicate() const override;

    JorlAppBase* mApplication = nullptr;
    std::string mFace;
    int mPointSize = 0;
    int mCharSet = kAnsiCharset;
    bool mBold = false;
    bool mItalic = false;
    bool mUnderline = false;
    // A black copy one pixel right and down under the text.
    bool mShadow = false;
    // Every pass drawn again one pixel to the right.
    bool mDoubleDraw = false;
};

} // namespace Jorl
