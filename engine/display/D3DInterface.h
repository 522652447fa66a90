#pragma once
// The 3-D device through which the display draws when it runs in 3-D mode.
// This is the interface the display device and the screen image call; the
// device itself (textures, scenes, drawing) is not built yet: Init fails,
// so the display reports a failed 3-D start and the application falls back
// to software drawing, and the drawing operations draw nothing.
#include <string>

#include "engine/image/TriVertex.h"
#include "engine/util/Color.h"
#include "engine/util/Geometry.h"

namespace Jorl {

class DDInterface;
class MemoryImage;
class Matrix3x3;

class D3DInterface {
public:
    D3DInterface();
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // Set-up over the display's draw surface; false with the last 3-D error
    // text set when the device cannot be made.
    bool Init(DDInterface* display);
    void Cleanup();
    // Ends an open scene and empties the last 3-D error text.
    void EndScene();
    // Deletes the image's texture pieces.
    void ReleaseImageTexture(MemoryImage* image);
    // Copies the image's textures back into its pixels; false when there is
    // nothing current to read.
    bool ReadTextureIntoBits(MemoryImage* image);

    // Drawing into the display's draw surface.
    void BlitImage(MemoryImage* image, float x, float y, const Rect& sourceRect, const Color& color, int drawMode,
                   bool filter);
    void BlitImageMirrored(MemoryImage* image, float x, float y, const Rect& sourceRect, const Color& color,
                           int drawMode, bool filter);
    void BlitImageClipped(MemoryImage* image, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                          const Color& color, int drawMode);
    void BlitImageStretched(MemoryImage* image, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                            const Color& color, int drawMode, bool quickStretch, bool mirror);
    void BlitImageRotated(MemoryImage* image, float x, float y, const Rect& clipRect, const Color& color,
                          int drawMode, double angle, float centreX, float centreY, const Rect& sourceRect);
    void BlitImageMatrix(MemoryImage* image, const Rect* clipRect, const Color& color, int drawMode,
                         const Rect& sourceRect, const Matrix3x3& matrix, bool filter, float x, float y,
                         bool centred);
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    void FillRect(const Rect& rect, const Color& color, int drawMode);
    void FillPolygon(const Point* points, int pointCount, const Rect* clipRect, const Color& color, int drawMode,
                     int offsetX, int offsetY);
    void DrawTexturedTriangles(const TriVertex (*triangles)[3], int triangleCount, const Color& color,
                               int drawMode, MemoryImage* image, float offsetX, float offsetY, bool filter);

    // The last failed 3-D operation's text ("operation: ERROR_NAME"); the
    // display refuses to present while it is set. Main thread only.
    static const std::string& GetLastErrorText();
    static void SetLastErrorText(const std::string& text);
    // Records a failure code with its operation; true for a failure.
    static bool CheckResult(uint32_t result, const char* operation);
    // Set when the device refused the draw surface as its render target;
    // the application clears it when a present fails and reads it at exit.
    static bool GetRenderTargetFailed();
    static void SetRenderTargetFailed(bool failed);
};

} // namespace Jorl
