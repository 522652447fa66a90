// Where the application base meets the display device. Every call the base
// makes of the display goes through here.
//
// The display device has not joined the program yet: until it does, the
// window shows no picture, and these answer as a started display of the
// canvas's size would, without 3-D, cursor pictures or lost surfaces.
#include "engine/app/AppBase.h"

#include "engine/image/MemoryImage.h"

namespace Jorl {

void JorlAppBase::CreateDisplay() {}

void JorlAppBase::DeleteDisplay() {}

int JorlAppBase::StartDisplay() { return kDisplayResultOk; }

bool JorlAppBase::PresentFrame(const Rect*) { return true; }

std::string JorlAppBase::DisplayFailureText(int) { return std::string(); }

int JorlAppBase::DisplayWidth() { return mWidth; }

int JorlAppBase::DisplayHeight() { return mHeight; }

Rect JorlAppBase::DisplaySourceRect() { return Rect(0, 0, mWidth, mHeight); }

int JorlAppBase::DisplayRefreshRate() { return mRefreshRate; }

int JorlAppBase::DisplayMsPerRefresh() { return mRefreshRate > 0 ? 1000 / mRefreshRate : 16; }

bool JorlAppBase::DisplayIs3D() { return false; }

void JorlAppBase::SetDisplay3D(bool) {}

bool JorlAppBase::DisplayTestedFresh() { return false; }

bool JorlAppBase::SetDisplayCursorImage(Image*) { return false; }

void JorlAppBase::MoveDisplayCursor(int, int) {}

void JorlAppBase::StoreDisplayCursorPosition(int, int) {}

Point JorlAppBase::DisplayLastCursorPosition() { return Point(); }

Image* JorlAppBase::DisplayScreenImage() { return nullptr; }

bool JorlAppBase::DisplayInExclusiveMode() { return false; }

void JorlAppBase::ShowSystemSurface() {}

CriticalSection& JorlAppBase::DisplayLock() { return mNoDisplayLock; }

bool JorlAppBase::DisplayRenderTargetFailed() { return false; }

void JorlAppBase::ApplyDrawInVideoMemory(bool) {}

MemoryImage* JorlAppBase::NewScreenImage() { return new MemoryImage(this); }

void JorlAppBase::ReleaseDisplayTextures(MemoryImage*) {}

bool JorlAppBase::ReadDisplayTextures(MemoryImage*) { return false; }

NativeDisplay* JorlAppBase::GetNativeDisplay() { return nullptr; }

bool JorlAppBase::Is3DTestPassed() { return false; }

bool JorlAppBase::Is3DTestClean() { return false; }

} // namespace Jorl
