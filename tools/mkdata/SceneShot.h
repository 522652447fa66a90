#pragma once
// A screenshot of a sample scene for the strategy guide: the first state of
// every object that shows, placed as the scene file places it on the
// 1024 x 768 canvas, then reduced to the screenshot's size. Moving states
// show at their start, additive ones are added; hit zones and objects
// without a picture are left out.
#include "engine/image/ImageLib.h"

#include <functional>
#include <memory>
#include <string>

namespace MkData {

// The picture a scene names, as its first cel is drawn; null when the data
// makes no such picture.
using ScenePicture = std::function<std::unique_ptr<ImageLib::Image>(const std::string& path)>;

// Null with the reason when the scene file cannot be read or the size is
// not a picture's.
std::unique_ptr<ImageLib::Image> RenderSceneShot(const std::string& sceneFile, int width, int height,
                                                 const ScenePicture& picture, std::string* error);

// The canvas reduced to width x height, each pixel the average of the area
// it covers (alpha-weighted colour).
std::unique_ptr<ImageLib::Image> Reduce(const ImageLib::Image& canvas, int width, int height);

} // namespace MkData
