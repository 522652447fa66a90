#pragma once
// The 3-D device through which the display draws when it runs in 3-D mode:
// it owns the platform's render device for the display's frame, opens one
// scene per frame on the first drawing operation, keeps the blend mode and
// the texture filter, cuts images into texture pieces (TexturePieceGrid) and
// draws them, lines, rectangles, polygons and textured triangles as
// pre-transformed vertices.
//
// Threads: drawing runs on the main thread only. The set of textured images
// is changed under the display lock, since images come and go on the
// loading thread too; a texture release asked for on another thread is done
// on the main thread at its next scene begin or end.
#include "engine/raster/TriVertex.h"
#include "engine/platform/video/RenderDevice.h"
#include "engine/platform/window/Window.h"
#include "engine/util/Color.h"
#include "engine/util/CriticalSection.h"
#include "engine/util/Geometry.h"
#include "engine/util/Matrix3x3.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Jorl {

class DDInterface;
class Matrix3x3;
class MemoryImage;
class TexturePieceGrid;

using ScreenVertex = Platform::ScreenVertex;
using TextureFormat = Platform::TextureFormat;

// What the 3-D device needs of the display it draws for and of the
// application behind it.
class D3DHost {
public:
    // The frame's size in pixels.
    virtual int GetDrawWidth() = 0;
    virtual int GetDrawHeight() = 0;
    // The display has a frame that a 3-D device can draw into.
    virtual bool HasDrawSurface() = 0;
    // The platform can make 3-D devices at all.
    virtual bool Supports3D() = 0;
    // Makes the render device that draws the frame.
    virtual Platform::Result CreateRenderDevice(int width, int height,
                                                std::unique_ptr<Platform::RenderDevice>& out) = 0;
    // A scene ended: the device's frame is finished and goes where the
    // display presents from.
    virtual void FrameFinished(Platform::RenderDevice& /*device*/) {}
    // (0, 0, client width, client height) of the display's window.
    virtual Rect GetClientRect() = 0;
    // The application is minimised: nothing is to be drawn.
    virtual bool IsMinimised() = 0;
    // Keeps the text of the last failed device call in the settings.
    virtual void StoreRuntimeError(const std::string& text) = 0;
    virtual CriticalSection& GetDisplayLock() = 0;

    virtual ~D3DHost() = default;
};

// State shared by the whole process: one device exists at a time.
struct D3DProcessState {
    int mMinTextureWidth = 64;
    int mMinTextureHeight = 64;
    int mMaxTextureWidth = 64;
    int mMaxTextureHeight = 64;
    int mMaxTextureAspectRatio = 1;
    uint32_t mTextureFormats = 0; // TextureFormat bits
    bool mLinearFilter = false;   // last filter set
    // The device refused its render target at a scene begin; cleared when
    // it accepts it again, and by the application after a failed present.
    std::atomic<bool> mRenderTargetFailed{false};
    // The last failed device call; emptied at each scene end.
    std::string mLast3DError;
};
D3DProcessState& GetD3DState();

class D3DInterface {
public:
    D3DInterface();
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // --- Set-up, scenes and states ---
    // Over the display's frame; the display must outlive the device's use.
    bool Init(DDInterface* display);
    bool Init(D3DHost* host);
    bool InitDevice();
    // Whether the platform would give the display a device in `window` at
    // all, asked before anything is built for one: false, recorded as that
    // start's failure would be, where it refuses outright (no 3-D, or an
    // adapter that draws in software).
    bool CanStart(DDInterface* display, Platform::WindowHandle window);
    Platform::Result SetViewportToWindow();
    // Limits the device's drawing to the rectangle (within the window's
    // viewport) until called with null; main thread.
    void SetScissor(const Rect* clip);
    // The scissor leaves the pixels inside it as drawing without it does.
    bool ScissorExact() const { return mDevice && mDevice->ClipsExactly(); }
    // Opens the frame's scene on the first drawing operation; false while
    // nothing can be drawn.
    bool BeginSceneOnce();
    void EndScene();
    void SetBlendMode(int drawMode);
    void SetFilter(bool linear);
    // True for a failure code, which is recorded as the last 3-D error.
    bool CheckResult(Platform::Result result, const char* operation);
    // The last failed device call ("operation: ERROR_NAME"); the display
    // refuses to present while it is set. Main thread only.
    static const std::string& GetLastErrorText();
    static void SetLastErrorText(const std::string& text);
    // Set when the device refused its render target at a scene's begin;
    // the display then refuses to present, and the application clears it
    // when a present fails and reads it at exit.
    static bool GetRenderTargetFailed();
    static void SetRenderTargetFailed(bool failed);
    void Cleanup();

    bool IsInitialised() const { return mDevice != nullptr; }
    bool IsSceneBegun() const { return mSceneBegun; }
    Platform::RenderDevice* GetDevice() const { return mDevice.get(); }
    D3DHost* GetHost() const { return mHost; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }

    // --- Textures ---
    bool PrepareImageTexture(MemoryImage* image);
    // Scene, texture, blend mode and filter for one textured draw.
    bool BeginTexturedDraw(MemoryImage* image, int drawMode, bool filter);
    bool ReadTextureIntoBits(MemoryImage* image);
    void ReleaseImageTexture(MemoryImage* image);
    // The images with texture pieces of this device.
    size_t GetTexturedImageCount();
    // Deletes the grids released on other threads; main thread.
    void ProcessPendingReleases();

    // --- Transform applied to the blits while pushed ---
    // Pushes the transform combined with the one pushed before: a point goes
    // through the new one first. PopTransform returns to the one before.
    void PushTransform(const Matrix3x3& transform);
    void PopTransform();
    bool IsTransformPushed() const { return !mTransforms.empty(); }

    // --- Drawing ---
    void BlitImage(MemoryImage* image, float x, float y, const Rect& sourceRect, const Color& color, int drawMode,
                   bool filter);
    void BlitImageMirrored(MemoryImage* image, float x, float y, const Rect& sourceRect, const Color& color,
                           int drawMode, bool filter);
    void BlitImageClipped(MemoryImage* image, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                          const Color& color, int drawMode);
    void BlitImageStretched(MemoryImage* image, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                            const Color& color, int drawMode, bool quickStretch, bool mirror);
    void BlitImageRotated(MemoryImage* image, float x, float y, const Rect& clipRect, const Color& color, int drawMode,
                          double angle, float centreX, float centreY, const Rect& sourceRect);
    // False when the scene or the texture cannot be prepared. A pushed
    // transform applies after the matrix.
    bool BlitImageMatrix(MemoryImage* image, const Rect* clipRect, const Color& color, int drawMode,
                         const Rect& sourceRect, const Matrix3x3& matrix, bool filter, float x, float y,
                         bool centred);
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    void FillRect(const Rect& rect, const Color& color, int drawMode);
    void FillPolygon(const Point* points, int count, const Rect* clipRect, const Color& color, int drawMode,
                     int offsetX, int offsetY);
    void DrawTexturedTriangles(const TriVertex (*triangles)[3], int count, const Color& color, int drawMode,
                               MemoryImage* image, float offsetX, float offsetY, bool filter);

    // The device calls of the drawing code: each failure is recorded.
    // False when the device refused.
    bool SetTexture(Platform::DeviceTexture* texture, const char* operation);
    void DrawPrimitive(Platform::PrimitiveType type, const ScreenVertex* vertices, int count,
                       const char* operation);

private:
    // CheckResult through a host.
    static bool Record(D3DHost* host, Platform::Result result, const char* operation);
    // Holds the display lock when there is a display.
    class DisplayLockHold {
    public:
        explicit DisplayLockHold(CriticalSection* lock) : mLock(lock)
        {
            if (mLock)
                mLock->Enter();
        }
        ~DisplayLockHold()
        {
            if (mLock)
                mLock->Leave();
        }
        DisplayLockHold(const DisplayLockHold&) = delete;
        DisplayLockHold& operator=(const DisplayLockHold&) = delete;

    private:
        CriticalSection* mLock;
    };
    CriticalSection* DisplayLock() { return mHost ? &mHost->GetDisplayLock() : nullptr; }

    D3DHost* mHost = nullptr;
    std::unique_ptr<D3DHost> mDisplayHost; // the adapter over a display, when Init had one
    int mWidth = 640;
    int mHeight = 480;
    std::unique_ptr<Platform::RenderDevice> mDevice;
    Rect mViewport;
    bool mSceneBegun = false;
    std::set<MemoryImage*> mTextureSet;
    std::vector<Matrix3x3> mTransforms; // each already combined with those below it
    std::thread::id mMainThread;
    std::mutex mPendingLock;
    std::vector<std::unique_ptr<TexturePieceGrid>> mPendingReleases;
};

} // namespace Jorl
