/*
 * Splits a MemoryImage into a grid of device textures, called pieces, sized within the device's
 * limits, fills them from the image's pixels or palette indices, and maps image coordinates back
 * to a piece and its texture coordinates. Refresh decides whether the image changed. Build then
 * either refills the existing pieces while scanning alpha, or picks a format, lays out the grid,
 * creates the textures it needs and fills each piece through UploadPiece. Refresh and
 * ReadTextureIntoBits compare the grid's recorded size, flags, format and change counter with the
 * image, so Build records them only after the pieces are filled.
 */
#include "engine/display/TexturePieceGrid.h"

#include "engine/display/TexelRows.h"
#include "engine/image/MemoryImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace Jorl {

using namespace Platform;

namespace {

// A good piece size for each requested size below 1024: the next power of
// two when that wastes at most 64 texels, otherwise the largest power of
// two that leaves a remainder below 64 or a power of two.
const std::array<int, 1024>& GoodSizes()
{
    // Built once, on first use. E.g. 100 gives 128, wasting 28. For 700, 1024 would waste 324 and
    // 512 and 256 leave 188, while 128 leaves 60, so 700 gives 128.
    static const std::array<int, 1024> table = [] {
        std::array<int, 1024> t{};
        for (int n = 0; n < 1024; ++n) {
            int c = NextPowerOfTwo(n);
            if (c - n <= 64) {
                t[size_t(n)] = c;
                continue;
            }
            int entry = c / 2;
            while (entry > 1 && n % entry >= 64 && !IsPowerOfTwo(n % entry))
                entry /= 2;
            t[size_t(n)] = entry;
        }
        return t;
    }();
    return table;
}

uint32_t FromTexel16(uint32_t t, TextureFormat format)
{
    // The inverse of PixelTo4444 and PixelTo565, with the dropped low bits left zero; e.g. the
    // 5-6-5 texel 0xF800 gives 0xFFF80000.
    if (format == TEXTUREFORMAT_A4R4G4B4)
        return ((t & 0xF000u) << 16) | ((t & 0x0F00u) << 12) | ((t & 0x00F0u) << 8) | ((t & 0x000Fu) << 4);
    return 0xFF000000u | ((t & 0xF800u) << 8) | ((t & 0x07E0u) << 5) | ((t & 0x001Fu) << 3);
}

bool HasPaletteForm(const MemoryImage* image)
{
    return image->mPalette && image->mPaletteIndices;
}

} // namespace

int NextPowerOfTwo(int n)
{
    int p = 1;
    // The smallest power of two at or above n, capped at 1 << 30; n of 1 or less gives 1.
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

bool IsPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

void ChoosePieceSize(int& width, int& height, bool exact, int textureFlags)
{
    const D3DProcessState& state = GetD3DState();
    exact = exact || (textureFlags & MemoryImage::TEXTURE_MIN_SUBDIVIDE) != 0;
    auto pick = [&](int size, int maximum) {
        // Sizes at or above the device maximum take the maximum. Below it, exact sizes take the
        // next power of two and the others the table.
        if (size >= maximum)
            return maximum;
        if (exact)
            return NextPowerOfTwo(size);
        return GoodSizes()[size_t(size < 0 ? 0 : size)];
    };
    width = pick(width, state.mMaxTextureWidth);
    height = pick(height, state.mMaxTextureHeight);
    if (width < state.mMinTextureWidth)
        width = state.mMinTextureWidth;
    if (height < state.mMinTextureHeight)
        height = state.mMinTextureHeight;
    // The aspect limit is met by doubling the shorter side.
    const int64_t aspect = state.mMaxTextureAspectRatio;
    // E.g. 256 by 8 with an aspect limit of 8: the height doubles to 16 and then to 32, where 256
    // no longer exceeds 8 times it.
    if (width > height) {
        while (int64_t(width) > aspect * height)
            height *= 2;
    } else {
        while (int64_t(height) > aspect * width)
            width *= 2;
    }
}

TexturePieceGrid::~TexturePieceGrid()
{
    Release();
}

void TexturePieceGrid::Release()
{
    // Pieces are destroyed before the palette that was set on them.
    mPieces.clear();
    mPalette.reset();
    mTextureMemory = 0;
}

void TexturePieceGrid::Layout(const MemoryImage* image)
{
    const int w = image->mWidth;
    const int h = image->mHeight;
    mPieceWidth = w;
    mPieceHeight = h;
    // The common piece size comes from the whole image. Only the last column, the last row and the
    // corner are sized exactly from the remainder.
    ChoosePieceSize(mPieceWidth, mPieceHeight, false, mTextureFlags);

    int lastColumnWidth = mPieceWidth, lastColumnHeight = mPieceHeight;
    // E.g. a 300 by 100 image with a 256 maximum and no other limit gives pieces of 256 by 128 in
    // two columns and one row. The last column's 44 becomes 64, so its piece is 64 by 128.
    if (w % mPieceWidth != 0) {
        lastColumnWidth = w % mPieceWidth;
        ChoosePieceSize(lastColumnWidth, lastColumnHeight, true, mTextureFlags);
    }
    int lastRowWidth = mPieceWidth, lastRowHeight = mPieceHeight;
    if (h % mPieceHeight != 0) {
        lastRowHeight = h % mPieceHeight;
        ChoosePieceSize(lastRowWidth, lastRowHeight, true, mTextureFlags);
    }
    int lastWidth = lastColumnWidth, lastHeight = lastRowHeight;
    ChoosePieceSize(lastWidth, lastHeight, true, mTextureFlags);

    mColumns = (w + mPieceWidth - 1) / mPieceWidth;
    mRows = (h + mPieceHeight - 1) / mPieceHeight;
    mPieces.clear();
    mPieces.resize(size_t(mColumns) * size_t(mRows));
    for (TexturePiece& piece : mPieces) {
        piece.mWidth = mPieceWidth;
        piece.mHeight = mPieceHeight;
    }
    // The last row overwrites the corner after the last column has set it, so the corner is set
    // last from its own size.
    if (mColumns > 0 && mRows > 0) {
        for (int row = 0; row < mRows; ++row) {
            PieceAt(mColumns - 1, row)->mWidth = lastColumnWidth;
            PieceAt(mColumns - 1, row)->mHeight = lastColumnHeight;
        }
        for (int column = 0; column < mColumns; ++column) {
            PieceAt(column, mRows - 1)->mWidth = lastRowWidth;
            PieceAt(column, mRows - 1)->mHeight = lastRowHeight;
        }
        PieceAt(mColumns - 1, mRows - 1)->mWidth = lastWidth;
        PieceAt(mColumns - 1, mRows - 1)->mHeight = lastHeight;
    }
    mExtentU = float(w) / float(mPieceWidth);
    mExtentV = float(h) / float(mPieceHeight);
}

bool TexturePieceGrid::Refresh(MemoryImage* image, D3DInterface* device)
{
    // A format of NONE means the grid was never built or its build failed, so it rebuilds.
    // Otherwise the pieces stay while size, flags and change counter match.
    if (mFormat == TEXTUREFORMAT_NONE || mImageWidth != image->mWidth || mImageHeight != image->mHeight ||
        mChangeCounter != image->mChangeCounter || mTextureFlags != image->mTextureFlags)
        return Build(image, device);
    return true;
}

TextureFormat TexturePieceGrid::PixelFormatFor(const MemoryImage* image)
{
    const D3DProcessState& state = GetD3DState();
    TextureFormat format = TEXTUREFORMAT_A8R8G8B8;
    // mTextureFormats is tested as a mask of supported formats. 5-6-5 is chosen for images with
    // neither transparency nor alpha that do not ask for 8-8-8-8. 4-4-4-4 is chosen when it is
    // asked for and supported, or when 8-8-8-8 is unsupported.
    if (!image->mHasTransparency && !image->mHasAlpha && (state.mTextureFormats & TEXTUREFORMAT_R5G6B5) &&
        !(image->mTextureFlags & MemoryImage::TEXTURE_A8R8G8B8))
        format = TEXTUREFORMAT_R5G6B5;
    if (format == TEXTUREFORMAT_A8R8G8B8 && (image->mTextureFlags & MemoryImage::TEXTURE_A4R4G4B4) &&
        (state.mTextureFormats & TEXTUREFORMAT_A4R4G4B4))
        format = TEXTUREFORMAT_A4R4G4B4;
    if (format == TEXTUREFORMAT_A8R8G8B8 && !(state.mTextureFormats & TEXTUREFORMAT_A8R8G8B8))
        format = TEXTUREFORMAT_A4R4G4B4;
    return format;
}

bool TexturePieceGrid::UploadScanning(MemoryImage* image, D3DInterface* device)
{
    // Only pieces that stay, from pixels whose alpha is not known yet.
    if (mPieces.empty() || mFormat == TEXTUREFORMAT_NONE || mFormat == TEXTUREFORMAT_P8 || mPalette ||
        mImageWidth != image->mWidth || mImageHeight != image->mHeight || mTextureFlags != image->mTextureFlags ||
        HasPaletteForm(image) || !image->mPixels || !image->mBitsChanged || image->mExplicitAlphaMode)
        return false;
    UploadScan scan;
    for (int row = 0; row < mRows; ++row)
        for (int column = 0; column < mColumns; ++column) {
            TexturePiece* piece = PieceAt(column, row);
            // A missing texture or a failed upload returns false, and Build then redoes every
            // piece.
            if (!piece->mTexture || !UploadPiece(device, piece->mTexture.get(), image, column * mPieceWidth,
                                                 row * mPieceHeight, piece->mWidth, piece->mHeight, mFormat, &scan))
                return false;
        }
    // A texture smaller than asked leaves pixels unread: those are scanned
    // the usual way.
    if (scan.pixels == image->GetPixelCount())
        image->OfferAlphaScan(scan.alpha.transparent, scan.alpha.partial);
    image->ScanAlphaFlags();
    // The scan can reveal alpha that the current format cannot hold, such as transparency in a
    // 5-6-5 image; the pieces are then rebuilt in the right format.
    if (PixelFormatFor(image) != mFormat)
        return false;
    mChangeCounter = image->mChangeCounter;
    return true;
}

bool TexturePieceGrid::Build(MemoryImage* image, D3DInterface* device)
{
    D3DProcessState& state = GetD3DState();
    image->FreeDerivedData();
    // Pieces of a changed image are refilled in their format as its alpha
    // is scanned, so the pixels are read once; only when the scan asks for
    // another format are they made again.
    if (UploadScanning(image, device))
        return true;
    image->ScanAlphaFlags();

    TextureFormat format = PixelFormatFor(image);
    std::unique_ptr<DevicePalette> palette;
    if (HasPaletteForm(image) && (state.mTextureFormats & TEXTUREFORMAT_P8)) {
        // A palette that cannot be made removes P8 from the device's formats. This build keeps the
        // pixel format chosen above.
        if (Failed(device->GetDevice()->CreatePalette(image->mPalette.get(), palette)) || !palette)
            state.mTextureFormats &= ~uint32_t(TEXTUREFORMAT_P8); // not again this run
        else
            format = TEXTUREFORMAT_P8;
    }

    // Textures are remade on a first build or when size, format or flags changed; otherwise the
    // existing ones are refilled.
    bool create = mPieces.empty() || mImageWidth != image->mWidth || mImageHeight != image->mHeight ||
                  mFormat != format || mTextureFlags != image->mTextureFlags;
    if (create) {
        Release();
        mFormat = format;
        mTextureFlags = image->mTextureFlags;
        Layout(image);
    } else if (palette) {
        // The pieces take the new palette before the old one goes.
        for (TexturePiece& piece : mPieces)
            if (piece.mTexture)
                device->CheckResult(piece.mTexture->SetPalette(palette.get()), "SetPalette");
    }
    mPalette = std::move(palette);

    bool complete = true;
    for (int row = 0; row < mRows; ++row) {
        for (int column = 0; column < mColumns; ++column) {
            TexturePiece* piece = PieceAt(column, row);
            if (create || !piece->mTexture) {
                piece->mTexture = CreateTextureSurface(device, piece->mWidth, piece->mHeight, format);
                if (!piece->mTexture) {
                    // A texture that cannot be made marks the grid unbuilt, so the next Refresh
                    // tries again.
                    mFormat = TEXTUREFORMAT_NONE;
                    return false;
                }
                if (mPalette)
                    device->CheckResult(piece->mTexture->SetPalette(mPalette.get()), "SetPalette");
            }
            // A failed upload makes the result false but does not stop the remaining pieces from
            // being filled.
            if (!UploadPiece(device, piece->mTexture.get(), image, column * mPieceWidth, row * mPieceHeight,
                             piece->mWidth, piece->mHeight, format))
                complete = false;
        }
    }
    // A palette counts as 1024 bytes, 256 four-byte entries; e.g. a 64 by 128 piece of 5-6-5 adds
    // 16384.
    mTextureMemory = mPalette ? 1024 : 0;
    for (const TexturePiece& piece : mPieces)
        mTextureMemory += piece.mWidth * piece.mHeight * BytesPerTexel(format);
    mImageWidth = image->mWidth;
    mImageHeight = image->mHeight;
    mChangeCounter = image->mChangeCounter;
    mFormat = format;
    return complete;
}

DeviceTexture* TexturePieceGrid::GetPieceAt(int x, int y, int* width, int* height, float* uLeft, float* vTop,
                                            float* uRight, float* vBottom) const
{
    // Returns null for negative coordinates, an unlaid grid or a point past the last column or
    // row. Otherwise all six pointers are read or written, so none may be null.
    if (x < 0 || y < 0 || mPieceWidth <= 0 || mPieceHeight <= 0)
        return nullptr;
    const int column = x / mPieceWidth;
    const int row = y / mPieceHeight;
    if (column >= mColumns || row >= mRows)
        return nullptr;
    const TexturePiece& piece = mPieces[size_t(row) * size_t(mColumns) + size_t(column)];
    const int localX = x % mPieceWidth;
    const int localY = y % mPieceHeight;
    // width and height go in as the wanted extent and come out cut at the piece's edge, and
    // texture coordinates use the piece's own size. E.g. with 256-wide pieces, x 300 and width 100
    // in a 64-wide last piece give local x 44, width 20 and u from 0.6875 to 1.
    const int right = std::min(localX + *width, piece.mWidth);
    const int bottom = std::min(localY + *height, piece.mHeight);
    *width = right - localX;
    *height = bottom - localY;
    *uLeft = float(localX) / float(piece.mWidth);
    *vTop = float(localY) / float(piece.mHeight);
    *uRight = float(right) / float(piece.mWidth);
    *vBottom = float(bottom) / float(piece.mHeight);
    return piece.mTexture.get();
}

std::unique_ptr<DeviceTexture> CreateTextureSurface(D3DInterface* device, int width, int height,
                                                    TextureFormat format)
{
    // The current texture is unbound first; a failure there or in creation gives null.
    if (!device->SetTexture(nullptr, "SetTexture NULL"))
        return nullptr;
    std::unique_ptr<DeviceTexture> texture;
    if (Failed(device->GetDevice()->CreateTexture(width, height, format, texture)))
        return nullptr;
    return texture;
}

bool UploadPiece(D3DInterface* device, DeviceTexture* texture, MemoryImage* image, int x, int y, int width,
                 int height, TextureFormat format, UploadScan* scan)
{
    const bool paletteForm = HasPaletteForm(image);
    uint8_t* bits = nullptr;
    int pitch = 0;
    // Where the device keeps pixel words, pixels go there in one conversion
    // rather than through the texel copy.
    const bool words = !paletteForm && texture->LockWords(&bits, &pitch) == D3D_OK;
    // CheckResult returns true on failure here, as it does at the unlock below.
    if (!words && device->CheckResult(texture->Lock(LockMode::Write, &bits, &pitch), "Lock Texture"))
        return false;
    // The texture may be smaller than asked when the device refused a size.
    width = std::min(width, texture->Width());
    height = std::min(height, texture->Height());
    const int copyWidth = std::min(width, image->mWidth - x);
    const int copyHeight = std::min(height, image->mHeight - y);
    // A word lock holds 32-bit texels whatever the format.
    const int bytes = words ? 4 : BytesPerTexel(format);
    if (copyWidth > 0 && copyHeight > 0) {
        // The format and the source are settled once per piece; each row is
        // then one conversion.
        const uint32_t* pixels = paletteForm ? nullptr : image->GetPixels();
        std::optional<PaletteTexels> fromPalette;
        if (paletteForm)
            fromPalette.emplace(image->mPalette.get(), format);
        // Rows that lie end to end on both sides, with no edge texel
        // between them, are one conversion.
        int row = 0;
        // copyWidth must equal the image width, which forces x to be 0, and the pitch must have no
        // padding, so image rows and texture rows are both contiguous.
        if (words && copyWidth == width && copyWidth == image->mWidth && pitch == copyWidth * 4) {
            PixelsToTexelWords(pixels + size_t(y) * size_t(copyWidth), reinterpret_cast<uint32_t*>(bits),
                               copyWidth * copyHeight, format, scan ? &scan->alpha : nullptr);
            if (scan)
                scan->pixels += size_t(copyWidth) * size_t(copyHeight);
            row = copyHeight;
        }
        for (; row < copyHeight; ++row) {
            uint8_t* out = bits + size_t(row) * size_t(pitch);
            const size_t sourceIndex = size_t(y + row) * size_t(image->mWidth) + size_t(x);
            if (fromPalette) {
                fromPalette->Convert(image->mPaletteIndices.get() + sourceIndex, out, copyWidth);
            } else if (words) {
                PixelsToTexelWords(pixels + sourceIndex, reinterpret_cast<uint32_t*>(out), copyWidth, format,
                                   scan ? &scan->alpha : nullptr);
            } else {
                // Scanned just before it is converted, while it is still in
                // the nearest cache.
                if (scan)
                    ScanAlpha(pixels + sourceIndex, size_t(copyWidth), scan->alpha.transparent, scan->alpha.partial);
                PixelsToTexels(pixels + sourceIndex, out, copyWidth, format);
            }
            // Only pixel sources count toward scan->pixels, which UploadScanning compares with the
            // image's pixel count.
            if (scan && pixels)
                scan->pixels += size_t(copyWidth);
            // One texel of the image's edge beyond it, so filtering at the
            // edge does not pick up what lies outside the picture.
            if (copyWidth < width)
                std::memcpy(out + copyWidth * bytes, out + (copyWidth - 1) * bytes, size_t(bytes));
        }
        // Likewise one row below: the last copied row is repeated once at full pitch, and any
        // further rows are left as they were.
        if (copyHeight < height)
            std::memcpy(bits + size_t(copyHeight) * size_t(pitch), bits + size_t(copyHeight - 1) * size_t(pitch),
                        size_t(pitch));
    }
    return !device->CheckResult(texture->Unlock(), "Texture Unlock");
}

bool D3DInterface::ReadTextureIntoBits(MemoryImage* image)
{
    TexturePieceGrid* grid = image->mTextureGrid;
    // Stale textures, or pieces that were never made, cannot give the picture.
    if (!grid || grid->mChangeCounter != image->mChangeCounter || grid->mFormat == TEXTUREFORMAT_NONE ||
        !image->mPixels || grid->mImageWidth != image->mWidth || grid->mImageHeight != image->mHeight)
        return false;
    // Pieces that do not match the grid's columns and rows, or a piece that is missing or in
    // another format, cannot be read back.
    if (grid->mPieces.size() != size_t(grid->mColumns) * size_t(grid->mRows))
        return false;
    for (const TexturePiece& piece : grid->mPieces)
        if (!piece.mTexture || piece.mTexture->Format() != grid->mFormat)
            return false;
    if (grid->mFormat == TEXTUREFORMAT_P8 && !grid->mPalette)
        return false;

    uint32_t* pixels = image->mPixels.get();
    for (int row = 0; row < grid->mRows; ++row) {
        for (int column = 0; column < grid->mColumns; ++column) {
            DeviceTexture* texture = grid->PieceAt(column, row)->mTexture.get();
            const int x = column * grid->mPieceWidth;
            const int y = row * grid->mPieceHeight;
            uint8_t* bits = nullptr;
            int pitch = 0;
            // A lock failure returns false after the earlier pieces have already been written into
            // the image's pixels.
            if (CheckResult(texture->Lock(LockMode::Read, &bits, &pitch), "Lock Texture"))
                return false;
            // The bounds come from the texture's size and the image, so edge texels copied past
            // the image are never read back.
            const int copyWidth = std::min(texture->Width(), image->mWidth - x);
            const int copyHeight = std::min(texture->Height(), image->mHeight - y);
            for (int r = 0; r < copyHeight; ++r) {
                const uint8_t* in = bits + size_t(r) * size_t(pitch);
                uint32_t* out = pixels + size_t(y + r) * size_t(image->mWidth) + size_t(x);
                for (int c = 0; c < copyWidth; ++c) {
                    switch (grid->mFormat) {
                    case TEXTUREFORMAT_A8R8G8B8:
                        std::memcpy(&out[c], in + c * 4, 4);
                        break;
                    case TEXTUREFORMAT_P8:
                        out[c] = grid->mPalette->Entries()[in[c]];
                        break;
                    default: {
                        uint16_t t;
                        std::memcpy(&t, in + c * 2, 2);
                        // 16-bit texels come back with their dropped low bits zero, so the pixels
                        // match those uploaded only where those bits were zero; P8 indices read
                        // the palette's entries.
                        out[c] = FromTexel16(t, grid->mFormat);
                        break;
                    }
                    }
                }
            }
            // An unlock failure is reported but does not stop the read.
            CheckResult(texture->Unlock(), "Texture Unlock");
        }
    }
    return true;
}

} // namespace Jorl
