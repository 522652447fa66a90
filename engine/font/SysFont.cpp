#include "engine/font/SysFont.h"

namespace Jorl {

SysFont::SysFont(JorlAppBase* application, const std::string& face, int pointSize, int charSet, bool bold,
                 bool italic, bool underline)
    : mApplication(application), mFace(face), mPointSize(pointSize), mCharSet(charSet), mBold(bold),
      mItalic(italic), mUnderline(underline)
{
}

SysFont::SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline)
    : SysFont(nullptr, face, pointSize, kAnsiCharset, bold, italic, underline)
{
}

Font* SysFont::Duplicate() const { return new SysFont(*this); }

} // namespace Jorl
