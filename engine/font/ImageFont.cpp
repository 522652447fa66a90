#include "engine/font/ImageFont.h"

#include "engine/pak/PakFile.h"

namespace Jorl {

ImageFont::ImageFont(JorlAppBase* application, const std::string& descriptorPath)
    : mFontData(std::make_shared<FontData>()), mApplication(application)
{
    mFontData->mPath = descriptorPath;
    if (PakFile* file = PakFOpen(descriptorPath, "rb")) {
        mFontData->mLoaded = true;
        PakFClose(file);
    }
}

ImageFont::ImageFont(MemoryImage*) : mFontData(std::make_shared<FontData>())
{
    mFontData->mLoaded = true;
}

Font* ImageFont::Duplicate() const { return new ImageFont(*this); }

} // namespace Jorl
