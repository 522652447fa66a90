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
#include <vector>

namespace MkData {

// The picture a scene names, as its first cel is drawn; null when the data
// makes no such picture.
using ScenePicture = std::function<std::unique_ptr<ImageLib::Image>(const std::string& path)>;

// An object's first state as the scene places it: its picture's top left
// corner on the canvas (its parent's position added, its hotspot taken off).
struct ScenePlacement {
    std::string mName;
    std::string mImage; // empty when the first state shows no picture
    int mLeft = 0, mTop = 0;
    bool mAdditive = false;
    bool mGhost = false;
    bool mLeaves = false; // a later state shows no picture: taken, opened, gone
};

// The objects in the scene file's order; false with the reason when the
// file cannot be read.
bool ReadScenePlacements(const std::string& sceneFile, std::vector<ScenePlacement>* placements, std::string* error);

// Null with the reason when the scene file cannot be read or the size is
// not a picture's.
std::unique_ptr<ImageLib::Image> RenderSceneShot(const std::string& sceneFile, int width, int height,
                                                 const ScenePicture& picture, std::string* error);

// The canvas reduced to width x height, each pixel the average of the area
// it covers (alpha-weighted colour).
std::unique_ptr<ImageLib::Image> Reduce(const ImageLib::Image& canvas, int width, int height);

} // namespace MkData
