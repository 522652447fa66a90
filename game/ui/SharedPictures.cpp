#include "game/ui/SharedPictures.h"

#include "engine/app/AppBase.h"
#include "engine/image/MemoryImage.h"

Jorl::SharedImageHandle LoadSharedPicture(const std::string& path)
{
    if (!Jorl::gApp)
        return {};
    // The table loads without the scan; done in the making, on the loading
    // thread, it is not left to the first frame that draws the picture.
    return Jorl::gApp->GetSharedImage(path, "", nullptr, [](Jorl::MemoryImage& image) {
        image.ScanAlphaFlags();
        return true;
    });
}

Jorl::Image* SharedPictures::Get(const std::string& path)
{
    Jorl::SharedImageHandle& handle = mHandles.emplace_back(LoadSharedPicture(path));
    return handle.GetImage();
}
