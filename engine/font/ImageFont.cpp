#include "engine/font/ImageFont.h"

#include "engine/pak/PakFile.h"
#include "engine/util/StringUtil.h"

#include <algorithm>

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

void ImageFont::AddTag(const std::string& tag)
{
    const std::string upper = StringToUpper(tag);
    if (std::find(mTags.begin(), mTags.end(), upper) == mTags.end())
        mTags.push_back(upper);
}

// Without layers there is nothing to rebuild yet.
void ImageFont::Prepare() {}

} // namespace Jorl
