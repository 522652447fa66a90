#pragma once
// An image cut into texture pieces for the 3-D device: the device limits
// texture sizes, so each image becomes a grid of textures of sizes that
// waste little memory. The grid picks one texture format for the image,
// uploads its pixels (again whenever the image changes), reads them back
// when the image let its pixels go, and draws its pieces.
//
// The image owns the grid through MemoryImage::mTextureGrid; the 3-D device
// makes and deletes it.
#include "engine/display/D3DInterface.h"
#include "engine/display/TexelRows.h"

#include <memory>
#include <vector>

namespace Jorl {

struct TexturePiece {
    std::unique_ptr<Platform::DeviceTexture> mTexture;
    int mWidth = 0; // texels
    int mHeight = 0;
};

class TexturePieceGrid {
public:
    std::vector<TexturePiece> mPieces; // row by row
    std::unique_ptr<Platform::DevicePalette> mPalette;
    int mImageWidth = 0;
    int mImageHeight = 0;
    int mColumns = 0;
    int mRows = 0;
    int mPieceWidth = 64; // all but the last column and row
    int mPieceHeight = 64;
    int mChangeCounter = 0;
    int mTextureMemory = 0; // bytes, for the image statistics
    float mExtentU = 0;     // the image's size in regular pieces
    float mExtentV = 0;
    TextureFormat mFormat = Platform::TEXTUREFORMAT_NONE; // none: no usable textures
    int mTextureFlags = 0;

    TexturePieceGrid() = default;
    ~TexturePieceGrid();
    TexturePieceGrid(const TexturePieceGrid&) = delete;
    TexturePieceGrid& operator=(const TexturePieceGrid&) = delete;

    // Builds again when the image changed since the last upload. False when
    // the textures do not hold the image's current picture.
    bool Refresh(MemoryImage* image, D3DInterface* device);
    // Chooses the format, lays out and makes the pieces when needed and
    // uploads every piece; false when any of it failed.
    bool Build(MemoryImage* image, D3DInterface* device);
    // The format for the image's pixels, by its alpha flags and texture
    // flags and the device's formats; a palette form is not considered.
    static TextureFormat PixelFormatFor(const MemoryImage* image);
    void Layout(const MemoryImage* image);
    // Refills the pieces in their format, scanning the image's alpha on
    // the way; false, with the flags scanned or not, when the pieces do
    // not stay or the scan asks for another format.
    bool UploadScanning(MemoryImage* image, D3DInterface* device);
    // The piece that holds image point (x, y), the part of a width x height
    // area from there that lies in it (width and height are cut to the
    // piece's texture) and its texture coordinates. Null outside the grid.
    Platform::DeviceTexture* GetPieceAt(int x, int y, int* width, int* height, float* uLeft, float* vTop,
                                        float* uRight, float* vBottom) const;
    void Release();
    TexturePiece* PieceAt(int column, int row) { return &mPieces[size_t(row) * size_t(mColumns) + size_t(column)]; }

    // Drawing the pieces.
    void Blt(D3DInterface* device, float x, float y, const Rect& sourceRect, uint32_t color);
    void BltTransformed(D3DInterface* device, const Matrix3x3& matrix, const Rect& sourceRect, uint32_t color,
                        const Rect* clipRect, float x, float y, bool centred);
    void BltTriangles(D3DInterface* device, const TriVertex (*triangles)[3], int count, uint32_t color, float x,
                      float y);
};

// Piece sizes within the device's limits (GetD3DState): see the .cpp.
void ChoosePieceSize(int& width, int& height, bool exact, int textureFlags);
int NextPowerOfTwo(int n);
bool IsPowerOfTwo(int n);
// A texture of the format; null when the device cannot make it.
std::unique_ptr<Platform::DeviceTexture> CreateTextureSurface(D3DInterface* device, int width, int height,
                                                              TextureFormat format);
// What an upload found of the alpha of the pixels it read (ScanAlpha's
// flags) and how many it read.
struct UploadScan {
    AlphaFound alpha;
    size_t pixels = 0;
};
// Converts the image's pixels (or palette indices) at (x, y) into the
// piece, repeating the last column and row into the texel beyond them;
// with `scan`, the pixels' alpha is scanned on the way. False when the
// texture could not be written.
bool UploadPiece(D3DInterface* device, Platform::DeviceTexture* texture, MemoryImage* image, int x, int y,
                 int width, int height, TextureFormat format, UploadScan* scan = nullptr);

} // namespace Jorl
