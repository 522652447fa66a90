#include "engine/display/D3DInterface.h"

#include "engine/platform/ResultCodes.h"
#include "engine/util/DirectXErrors.h"
#include "engine/util/Format.h"

namespace Jorl {

namespace {
std::string gLast3DErrorText;
bool gRenderTargetFailed = false;
} // namespace

D3DInterface::D3DInterface() = default;

D3DInterface::~D3DInterface()
{
    Cleanup();
}

const std::string& D3DInterface::GetLastErrorText()
{
    return gLast3DErrorText;
}

void D3DInterface::SetLastErrorText(const std::string& text)
{
    gLast3DErrorText = text;
}

bool D3DInterface::GetRenderTargetFailed()
{
    return gRenderTargetFailed;
}

void D3DInterface::SetRenderTargetFailed(bool failed)
{
    gRenderTargetFailed = failed;
}

bool D3DInterface::CheckResult(uint32_t result, const char* operation)
{
    if (!Platform::Failed(result))
        return false;
    gLast3DErrorText = FormatString("%s: %s", operation, GetDirectXErrorName(result).c_str());
    return true;
}

bool D3DInterface::Init(DDInterface*)
{
    gLast3DErrorText.clear();
    // No 3-D device in this build.
    CheckResult(Platform::DDERR_NO3D, "QueryInterface IID_IDirect3D7");
    return false;
}

void D3DInterface::Cleanup() {}

void D3DInterface::EndScene()
{
    gLast3DErrorText.clear();
}

void D3DInterface::ReleaseImageTexture(MemoryImage*) {}

bool D3DInterface::ReadTextureIntoBits(MemoryImage*)
{
    return false;
}

void D3DInterface::BlitImage(MemoryImage*, float, float, const Rect&, const Color&, int, bool) {}

void D3DInterface::BlitImageMirrored(MemoryImage*, float, float, const Rect&, const Color&, int, bool) {}

void D3DInterface::BlitImageClipped(MemoryImage*, float, float, const Rect&, const Rect&, const Color&, int) {}

void D3DInterface::BlitImageStretched(MemoryImage*, const Rect&, const Rect&, const Rect&, const Color&, int, bool,
                                      bool)
{
}

void D3DInterface::BlitImageRotated(MemoryImage*, float, float, const Rect&, const Color&, int, double, float, float,
                                    const Rect&)
{
}

void D3DInterface::BlitImageMatrix(MemoryImage*, const Rect*, const Color&, int, const Rect&, const Matrix3x3&, bool,
                                   float, float, bool)
{
}

void D3DInterface::DrawLine(double, double, double, double, const Color&, int) {}

void D3DInterface::FillRect(const Rect&, const Color&, int) {}

void D3DInterface::FillPolygon(const Point*, int, const Rect*, const Color&, int, int, int) {}

void D3DInterface::DrawTexturedTriangles(const TriVertex (*)[3], int, const Color&, int, MemoryImage*, float, float,
                                         bool)
{
}

} // namespace Jorl
