#pragma once
// Pictures that several screens show, taken from the application's table of
// shared images: a file is decoded once however many windows and buttons
// hold it. Nobody draws into, cuts or converts a picture got here; a screen
// that changes its picture loads its own.
#include "engine/image/SharedImage.h"

#include <deque>
#include <string>

namespace Jorl {
class Image;
}

// The shared picture of a file (path without extension, its alpha file
// searched as GetImage does), its alpha flags scanned as GetImage leaves
// them. The handle holds no image when no file can be read or there is no
// application.
Jorl::SharedImageHandle LoadSharedPicture(const std::string& path);

// The pictures of one screen: each use is kept until the set is cleared or
// goes.
class SharedPictures {
public:
    // Null when the file cannot be read.
    Jorl::Image* Get(const std::string& path);
    void Clear() { mHandles.clear(); }

private:
    std::deque<Jorl::SharedImageHandle> mHandles;
};
