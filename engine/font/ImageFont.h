#pragma once
// A font built from a font descriptor file. The descriptor is parsed once
// into a FontData that the copies of the font share. Choosing layers and
// drawing arrive with the image font work: until then an image font reads
// its descriptor, measures nothing and draws nothing.
#include "engine/font/Font.h"

#include <string>
#include <vector>

namespace Jorl {

class FontData;
class FontHost;
class MemoryImage;

class ImageFont : public Font {
public:
    ImageFont(FontHost* application, const std::string& descriptorPath);
    // A font of one unnamed layer using the image; counts as loaded.
    explicit ImageFont(MemoryImage* image);
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    Font* Duplicate() const override;

    // Adds the upper-cased tag unless it is there already; the layers the
    // tags select are rebuilt by Prepare.
    void AddTag(const std::string& tag);
    void Prepare();

    FontData* mFontData = nullptr;
    double mScale = 1.0;
    std::vector<std::string> mTags;
};

} // namespace Jorl
