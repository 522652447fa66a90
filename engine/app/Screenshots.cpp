// Screenshots of the screen image and the dump of every image in memory
// with its HTML index, both in the application-data folder.
#include "engine/app/AppBase.h"

#include "engine/app/Screenshots.h"
#include "engine/display/DDImage.h"
#include "engine/display/DDInterface.h"
#include "engine/display/TexturePieceGrid.h"
#include "engine/image/ImageLib.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/files/FileMove.h"
#include "engine/platform/files/FileSearch.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/platform/system/Time.h"
#include "engine/util/Folders.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <vector>

namespace Jorl {

// Reads the number after "image" and an optional sign, stopping at the first non-digit. For
// example "image12.png" gives 12, "image-3.png" gives 0, and "imagex.png" or "photo1.png" gives
// -1. Nothing after the digits is checked, so "image7" with no extension also gives 7.
int ScreenshotNumberOf(const std::string& name)
{
    // The scan "image%d.png": "image", then a decimal number; what follows
    // the number is not looked at.
    static const std::string kPrefix = "image";
    if (name.compare(0, kPrefix.size(), kPrefix) != 0)
        return -1;
    size_t i = kPrefix.size();
    bool negative = false;
    if (i < name.size() && (name[i] == '-' || name[i] == '+'))
        negative = name[i++] == '-';
    if (i >= name.size() || name[i] < '0' || name[i] > '9')
        return -1;
    long long value = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
        value = std::min(value * 10 + (name[i] - '0'), (long long)INT_MAX - 1);
    // A negative number becomes 0, the caller's starting value, so it never raises the highest
    // number found.
    return negative ? 0 : int(value);
}

// Takes the maximum over every non-folder *.png in the folder. Names that are not screenshots
// return -1 and lose to the starting 0, so an empty folder gives image1.png. Gaps are not reused:
// with image1 and image7 present, the result is image8.png.
std::string NextScreenshotName(const std::string& folder)
{
    int highest = 0;
    for (const Platform::FoundFile& found : Platform::FindFiles(folder + "*.png")) {
        if (!found.mIsFolder)
            highest = std::max(highest, ScreenshotNumberOf(found.mName));
    }
    return FormatString("image%d.png", highest + 1);
}

bool IsImageDumpFileName(const std::string& name)
{
    // "img%04d.png", "thumb%04d.jpg": the prefix, four digits or more, the
    // extension.
    auto numbered = [&](const std::string& prefix, const std::string& extension) {
        // The length test requires at least four characters between prefix and extension.
        // "img12.png" is rejected, while "img00012.png" and the five-digit names past 9999 pass.
        // Matching is case-sensitive.
        if (name.size() < prefix.size() + 4 + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
            return false;
        return std::all_of(name.begin() + std::ptrdiff_t(prefix.size()),
                           name.end() - std::ptrdiff_t(extension.size()), [](char c) { return c >= '0' && c <= '9'; });
    };
    // The match is limited to the names DumpImages writes, so clearing the old dump removes only
    // those files.
    return name == "imagelist.html" || numbered("img", ".png") || numbered("thumb", ".jpg");
}

// Digits are produced from the absolute value, and the sign is put back at the end. For example
// 1234567 becomes "1,234,567" and -1000 becomes "-1,000".
std::string FormatByteCount(int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before digit i when the number of digits left from i is a multiple of
        // three. For 7 digits that is i = 1 and i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// Sizes are estimated from width and height for each form the image holds, not measured. Texture
// bytes are the only figure taken as reported, from the texture grid. For example, a 100 x 50
// image with pixels and a surface counts 20,000 + 20,000 = 40,000 bytes total.
ImageMemory CountImageMemory(MemoryImage* image)
{
    ImageMemory m;
    // The product is taken in 64 bits so large images do not overflow an int.
    const int64_t pixels = int64_t(image->mWidth) * image->mHeight;
    const bool palettised = image->mPaletteIndices != nullptr;
    if (image->mPixels)
        m.mBits = 4 * pixels;
    // A surface is counted only when the image is a DDImage that holds one.
    if (auto* dd = dynamic_cast<DDImage*>(image); dd && dd->mSurface)
        m.mSurface = 4 * pixels;
    if (palettised)
        m.mPalettised = pixels + 1024;
    if (image->mDisplayFormatData)
        m.mNativeAlpha = palettised ? 1024 : 4 * pixels;
    if (image->mRunLengthAlphaData)
        m.mRunLengthAlpha = pixels;
    if (image->mRunLengthAdditiveData)
        m.mRunLengthAdditive = pixels;
    if (image->mTextureGrid) {
        m.mTexture = image->mTextureGrid->mTextureMemory;
        m.mTextureFormat = image->mTextureGrid->mFormat;
        m.mHasTexture = true;
    }
    m.mTotal = m.mBits + m.mSurface + m.mPalettised + m.mNativeAlpha + m.mRunLengthAlpha + m.mRunLengthAdditive +
               m.mTexture;
    return m;
}

// Nearest-pixel sampling at the centre of each of 64 cells per axis. With width 200, column 0
// reads x = int(100) / 64 = 1 and column 63 reads x = 12700 / 64 = 198. Because (j + 0.5) / 64 <
// 1, x always stays below width. Images smaller than 64 repeat pixels. The function fails without
// touching pixels on null input, a non-positive size or a failed allocation.
bool MakeThumbnail(const uint32_t* pixels, int width, int height, ImageLib::Image& thumbnail)
{
    if (!pixels || width <= 0 || height <= 0 || !thumbnail.Allocate(64, 64))
        return false;
    for (int i = 0; i < 64; ++i) {
        int y = int(height * (i + 0.5)) / 64;
        for (int j = 0; j < 64; ++j) {
            int x = int(width * (j + 0.5)) / 64;
            thumbnail.mBits[size_t(i) * 64 + size_t(j)] = pixels[size_t(y) * size_t(width) + size_t(x)];
        }
    }
    return true;
}

bool JorlAppBase::ReadScreenPixels(std::vector<uint32_t>& pixels, int& width, int& height)
{
    DDImage* screen = mDisplay ? mDisplay->GetScreenImage() : nullptr;
    if (!screen || !screen->mSurface)
        return false;
    // The display lock is held until return, over both the frame read-back and the pixel copy.
    SectionLock lock(DisplayLock());
    // In 3-D mode the frame is with the device: this is when it comes back.
    mDisplay->ReadBackFrame();
    // The surface is lent to an image of its own for the read-back, which
    // leaves the screen image's forms as they are. The lender belongs to no
    // display: in 3-D mode the surface holds the frame read back, and only
    // the display's own images are kept from locking it.
    DDImage lender(nullptr);
    lender.AttachSurface(screen->mSurface);
    const uint32_t* read = lender.GetPixels();
    if (!read)
        return false;
    width = lender.mWidth;
    height = lender.mHeight;
    // The copy assumes GetPixels returns width * height pixels packed row after row.
    pixels.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = read[i] | 0xFF000000u;
    return true;
}

namespace {

// rows(desc) over the locked surface.
template <typename Rows>
bool WithLockedSurface(Platform::Surface& surface, Rows&& rows)
{
    // rows is never called if the lock fails. Otherwise it gets the description and the packed row
    // size, width times bytes per pixel, and the surface is unlocked after it returns. Its result
    // becomes the function's result.
    Platform::SurfaceDesc desc;
    if (Platform::Failed(surface.Lock(nullptr, desc, Platform::DDLOCK_WAIT)))
        return false;
    const bool done = rows(desc, size_t(desc.width) * size_t(desc.format.BytesPerPixel()));
    surface.Unlock();
    return done;
}

} // namespace

// Copies the screen surface's raw bytes in the surface's own pixel format, one packed row after
// another with the pitch padding dropped. bytes is resized to row * height.
bool JorlAppBase::CopyScreenSurface(std::vector<uint8_t>& bytes)
{
    DDImage* screen = mDisplay ? mDisplay->GetScreenImage() : nullptr;
    if (!screen || !screen->mSurface)
        return false;
    SectionLock lock(DisplayLock());
    mDisplay->ReadBackFrame();
    return WithLockedSurface(*screen->mSurface, [&](const Platform::SurfaceDesc& desc, size_t row) {
        bytes.resize(row * size_t(desc.height));
        // Rows are copied one at a time because pitch may be wider than the packed row.
        for (int y = 0; y < desc.height; ++y)
            std::copy_n(desc.pixels + size_t(y) * size_t(desc.pitch), row, bytes.data() + size_t(y) * row);
        return true;
    });
}

// Writes back bytes taken by CopyScreenSurface. A buffer whose size does not match the current row
// size times height is refused before anything is written. That happens, for example, when the
// surface's size or bytes per pixel changed since the copy. Unlike the copy, there is no frame
// read-back here.
bool JorlAppBase::RestoreScreenSurface(const std::vector<uint8_t>& bytes)
{
    DDImage* screen = mDisplay ? mDisplay->GetScreenImage() : nullptr;
    if (!screen || !screen->mSurface)
        return false;
    SectionLock lock(DisplayLock());
    return WithLockedSurface(*screen->mSurface, [&](const Platform::SurfaceDesc& desc, size_t row) {
        if (bytes.size() != row * size_t(desc.height))
            return false;
        for (int y = 0; y < desc.height; ++y)
            std::copy_n(bytes.data() + size_t(y) * row, row, desc.pixels + size_t(y) * size_t(desc.pitch));
        return true;
    });
}

// The folder is the app-data folder string with "_screenshots" appended. The file name is chosen
// before the screen is read, so a failed read or allocation writes nothing. The result of WritePNG
// is not checked.
void JorlAppBase::TakeScreenshot()
{
    if (!mDisplay || !mDisplay->GetScreenImage() || !mDisplay->GetScreenImage()->mSurface)
        return;
    std::string folder = GetAppDataFolder() + "_screenshots";
    MakeFolderPath(folder);
    folder += "/";
    std::string path = folder + NextScreenshotName(folder);

    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    ImageLib::Image picture;
    if (ReadScreenPixels(pixels, width, height) && picture.Allocate(width, height)) {
        std::copy(pixels.begin(), pixels.end(), picture.mBits.get());
        ImageLib::WritePNG(path, picture);
    }
    // Runs on every path past the first check, including when the picture could not be read.
    ResetFrameTiming(false);
}

// Deletes the previous dump's files and opens the index page. Under the display lock it measures
// every image in mMemoryImages and sorts them largest first. Then, for each image, it writes a
// table row, a thumbnail and a full picture, and finally a totals row. If the page cannot be
// opened, nothing is written.
void JorlAppBase::DumpImages()
{
    const std::string folder = GetAppDataFolder() + "_dump";
    // The last dump goes; whatever else was put in the folder stays.
    std::vector<std::string> names;
    if (Platform::ListEntryNames(folder, &names))
        for (const std::string& name : names)
            if (IsImageDumpFileName(name))
                Platform::DeleteFile(folder + "/" + name);
    // A folder just deleted may refuse its creation for a moment.
    if (Platform::MakeFolderTree(folder)) {
        Platform::Sleep(100);
        Platform::MakeFolderTree(folder);
    }
    Platform::AtomicFile page;
    if (!page.Open(folder + "/imagelist.html"))
        return;

    // The lock is held for the rest of the function, over the measuring, the sorting and every
    // picture written.
    SectionLock lock(DisplayLock());
    struct Entry {
        MemoryImage* image;
        ImageMemory memory;
    };
    std::vector<Entry> entries;
    ImageMemory sums;
    for (MemoryImage* image : mMemoryImages) {
        ImageMemory m = CountImageMemory(image);
        sums.mTotal += m.mTotal;
        sums.mBits += m.mBits;
        sums.mPalettised += m.mPalettised;
        sums.mSurface += m.mSurface;
        sums.mTexture += m.mTexture;
        sums.mNativeAlpha += m.mNativeAlpha;
        sums.mRunLengthAlpha += m.mRunLengthAlpha;
        sums.mRunLengthAdditive += m.mRunLengthAdditive;
        entries.push_back({image, m});
    }
    // The stable sort keeps images of equal total in mMemoryImages order. File numbers follow this
    // order, so img0000.png is the largest image.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.memory.mTotal > b.memory.mTotal; });

    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // asctime ends in a newline; the "\n" fallback keeps the same shape when localtime fails.
    std::string date = local ? std::asctime(local) : "\n";
    page.Write("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>" + date + "</B></FONT><BR>\n");
    page.Write("Total Image Allocation: " + FormatByteCount(sums.mTotal) + " bytes<BR>\n");
    page.Write("<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>");

    // A zero figure leaves the cell blank instead of showing "0".
    auto cell = [](const char* label, int64_t bytes) {
        return bytes == 0 ? std::string("<TD>&nbsp;</TD>")
                          : "<TD>" + std::string(label) + "<BR>" + FormatByteCount(bytes) + "</TD>";
    };
    auto flag = [](const char* label, bool on) {
        return "<TD>" + std::string(on ? label : "&nbsp;") + "</TD>";
    };
    int n = 0;
    for (const Entry& entry : entries) {
        MemoryImage* image = entry.image;
        const ImageMemory& m = entry.memory;
        // %04d pads to at least four digits, matching IsImageDumpFileName. Numbers past 9999 just
        // grow longer.
        std::string pictureName = FormatString("img%04d.png", n);
        std::string thumbName = FormatString("thumb%04d.jpg", n);
        std::string row = "<TR>";
        row += "<TD><A HREF=" + pictureName + "><IMG SRC=" + thumbName + " WIDTH=64 HEIGHT=64></A></TD>";
        row += "<TD ALIGN=RIGHT>" +
               FormatString("%d x %d<BR>%s bytes", image->mWidth, image->mHeight, FormatByteCount(m.mTotal).c_str()) +
               "</TD>";
        row += cell("mBits", m.mBits);
        row += cell("Palletized", m.mPalettised);
        row += cell("DDSurface", m.mSurface);
        if (m.mHasTexture) {
            // A texture format other than the four listed gets an empty label.
            const char* format = m.mTextureFormat == Platform::TEXTUREFORMAT_A8R8G8B8   ? "A8R8G8B8"
                                 : m.mTextureFormat == Platform::TEXTUREFORMAT_A4R4G4B4 ? "A4R4G4B4"
                                 : m.mTextureFormat == Platform::TEXTUREFORMAT_R5G6B5   ? "R5G6B5"
                                 : m.mTextureFormat == Platform::TEXTUREFORMAT_P8       ? "Palette8"
                                                                              : "";
            row += "<TD>Texture<BR>" + std::string(format) + "<BR>" + FormatByteCount(m.mTexture) + "</TD>";
        } else {
            row += "<TD>&nbsp;</TD>";
        }
        // This engine's images carry no volatile or forced flag.
        row += flag("Volatile", false);
        row += flag("Forced", false);
        row += flag("HasAlpha", image->mHasAlpha);
        row += flag("HasTrans", image->mHasTransparency);
        row += cell("NativeAlpha", m.mNativeAlpha);
        row += cell("RLAlpha", m.mRunLengthAlpha);
        row += cell("RLAdditive", m.mRunLengthAdditive);
        row += "<TD>" + (image->mFilePath.empty() ? std::string("&nbsp;") : image->mFilePath) + "</TD>";
        row += "</TR>\n";
        page.Write(row);

        // The pictures come from a copy, which leaves the image's own forms alone.
        MemoryImage copy(*image);
        const uint32_t* pixels = copy.GetPixels();
        ImageLib::Image thumbnail;
        if (MakeThumbnail(pixels, copy.mWidth, copy.mHeight, thumbnail))
            ImageLib::WriteJPEG(folder + "/" + thumbName, thumbnail);
        ImageLib::Image full;
        // The full picture is written only when the copy gave pixels. The thumbnail has the same
        // condition inside MakeThumbnail.
        if (pixels && full.Allocate(copy.mWidth, copy.mHeight)) {
            std::copy(pixels, pixels + size_t(copy.mWidth) * size_t(copy.mHeight), full.mBits.get());
            ImageLib::WritePNG(folder + "/" + pictureName, full);
        }
        ++n;
    }

    // The totals row lines up with the image rows. "Totals" sits under the thumbnail, the grand
    // total under the size column, then one column each for bits, palettised, surface and texture.
    // Four blanks cover the four flags, then the three alpha sums, and a final blank under the
    // file path.
    std::string totals = "<TD>Totals</TD>";
    for (int64_t sum : {sums.mTotal, sums.mBits, sums.mPalettised, sums.mSurface, sums.mTexture})
        totals += "<TD>" + FormatByteCount(sum) + "</TD>";
    totals += "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>";
    for (int64_t sum : {sums.mNativeAlpha, sums.mRunLengthAlpha, sums.mRunLengthAdditive})
        totals += "<TD>" + FormatByteCount(sum) + "</TD>";
    totals += "<TD>&nbsp;</TD>\n";
    page.Write(totals);
    page.Write("</TABLE></CENTER></BODY></HTML>\n");
    // The page is finished with Commit only after every row and picture. The early return above
    // skips it.
    page.Commit();
}

} // namespace Jorl
