#include "game/ui/SharedPictures.h"

#include "engine/app/AppBase.h"
#include "engine/image/MemoryImage.h"

Jorl::SharedImageHandle LoadSharedPicture(const std::string& path)
{
    if (!Jorl::gApp)
        return {};
    bool made = false;
    Jorl::SharedImageHandle handle = Jorl::gApp->GetSharedImage(path, "", &made);
    // The table loads without the scan; done here, on the loading thread,
    // it is not left to the first frame that draws the picture.
    if (made)
        if (Jorl::MemoryImage* image = handle.GetImage())
            image->ScanAlphaFlags();
    return handle;
}

Jorl::Image* SharedPictures::Get(const std::string& path)
{
    Jorl::SharedImageHandle& handle = mHandles.emplace_back(LoadSharedPicture(path));
    return handle.GetImage();
}
