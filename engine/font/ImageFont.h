#pragma once
// A font built from a font descriptor file. The descriptor is parsed once;
// copies of the font share the parsed data. The descriptor language, the
// layers and the drawing arrive with the font work: until then an image
// font knows only whether its descriptor could be read, measures nothing
// and draws nothing.
#include "engine/font/Font.h"

#include <memory>
#include <string>
#include <vector>

namespace Jorl {

class JorlAppBase;
class MemoryImage;

// What a descriptor yields, shared by the copies of a font.
struct FontData {
    // False when the descriptor could not be read.
    bool mLoaded = false;
    std::string mPath;
};

class ImageFont : public Font {
public:
    ImageFont(JorlAppBase* application, const std::string& descriptorPath);
    // A font of one unnamed layer using the image; counts as loaded.
    explicit ImageFont(MemoryImage* image);
    ImageFont(const ImageFont& other) = default;

    Font* Duplicate() const override;

    // Adds the upper-cased tag unless it is there already; the layers the
    // tags select are rebuilt by Prepare.
    void AddTag(const std::string& tag);
    void Prepare();

    std::shared_ptr<FontData> mFontData;
    JorlAppBase* mApplication = nullptr;
    double mScale = 1.0;
    std::vector<std::string> mTags;
};

} // namespace Jorl
