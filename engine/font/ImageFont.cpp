#include "engine/font/ImageFont.h"

#include "engine/font/FontData.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/StringUtil.h"

#include <algorithm>

namespace Jorl {

ImageFont::ImageFont(FontHost* application, const std::string& descriptorPath) : mFontData(new FontData())
{
    mFontData->AddRef();
    mFontData->Load(application, descriptorPath);
}

ImageFont::ImageFont(MemoryImage* image) : mFontData(new FontData())
{
    mFontData->AddRef();
    mFontData->mLoaded = true;
    if (FontLayer* layer = mFontData->AddLayer("", FontLayer(mFontData))) {
        layer->mImage.SetUnshared(image);
        layer->mDefaultHeight = image ? image->mHeight : 0;
        layer->mAscent = layer->mDefaultHeight;
    }
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other), mFontData(other.mFontData), mScale(other.mScale), mTags(other.mTags)
{
    mFontData->AddRef();
}

ImageFont::~ImageFont() { mFontData->Release(); }

Font* ImageFont::Duplicate() const { return new ImageFont(*this); }

void ImageFont::AddTag(const std::string& tag)
{
    const std::string upper = StringToUpper(tag);
    if (std::find(mTags.begin(), mTags.end(), upper) == mTags.end())
        mTags.push_back(upper);
}

// Without layer selection there is nothing to rebuild yet.
void ImageFont::Prepare() {}

} // namespace Jorl
