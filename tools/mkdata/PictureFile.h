#pragma once
// Writes a generated picture in the file form its name asks for. The game
// reads PNG, JPEG, TGA and GIF; the sample data keeps one of each form
// besides PNG so every reader meets a real file:
//   "name"      -> name.png (alpha kept)
//   "name.jpg"  -> name.jpg (colour only) and the greyscale alpha file
//                  "_name.png" beside it, of the same size
//   "name.tga"  -> name.tga (32-bit, top-left origin)
//   "name.gif"  -> name.gif (palette of at most 255 colours, one index clear)
#include "engine/image/ImageLib.h"

#include <string>

namespace MkData {

// The picture file for a data path: the path itself when it carries one of
// the extensions above, else the path with ".png".
std::string PictureFileName(const std::string& path);

// Writes `image` for the data path below `folder` (ending in '/'); false
// after a message on any failure. When `mayBePhoto`, a path without an
// extension is written as "name.jpg" with its alpha file instead of
// "name.png" if those are much smaller (the game finds either under the
// name); any other form under that name is removed.
bool WritePictureFile(const std::string& folder, const std::string& path, const ImageLib::Image& image,
                      bool mayBePhoto = false);

// The encoders, for the tests.
std::string EncodeTGA(const ImageLib::Image& image);
// Empty when the picture has more than 255 distinct opaque colours.
std::string EncodeGIF(const ImageLib::Image& image);

} // namespace MkData
