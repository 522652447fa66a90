// The demo record stream: record headers, what the window procedure, the
// frame pacer and the display start record, the synchronised outside data,
// and the playback of input records at the update they were applied.
#include "engine/app/AppBase.h"

#include "engine/platform/window/VirtualKeys.h"
#include "engine/widget/Widget.h"
#include "engine/widget/WidgetManager.h"

#include <algorithm>
#include <cstdlib>

namespace Jorl {

namespace {

using namespace Platform;

// Updates a record header can span; more are bridged with fillers.
constexpr int kMaxHeaderDelta = 15;
// The largest relative mouse move a short record holds.
constexpr int kMaxRelativeMove = 31;
// The largest coordinate a recording holds (12 bits).
constexpr int kMaxRecordedCoordinate = 4095;

bool IsMouseMessage(uint32_t message) { return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP; }

// The button record of a mouse message: code and whether it is a press;
// false for a plain move.
bool MouseButtonOf(uint32_t message, int& code, bool& down)
{
    switch (message) {
    case WM_LBUTTONDOWN: code = MOUSE_CODE_LEFT; down = true; return true;
    case WM_LBUTTONUP: code = MOUSE_CODE_LEFT; down = false; return true;
    case WM_LBUTTONDBLCLK: code = MOUSE_CODE_LEFT_DOUBLE; down = true; return true;
    case WM_RBUTTONDOWN: code = MOUSE_CODE_RIGHT; down = true; return true;
    case WM_RBUTTONUP: code = MOUSE_CODE_RIGHT; down = false; return true;
    case WM_RBUTTONDBLCLK: code = MOUSE_CODE_RIGHT_DOUBLE; down = true; return true;
    case WM_MBUTTONDOWN: code = MOUSE_CODE_MIDDLE; down = true; return true;
    case WM_MBUTTONUP: code = MOUSE_CODE_MIDDLE; down = false; return true;
    default: return false;
    }
}

// Moves over the payload of a long record of outside data.
void SkipDemoRecordPayload(Buffer& buffer, int command)
{
    switch (command) {
    case DEMO_REGISTRY_READ:
        if (buffer.ReadBits(1, false)) {
            buffer.ReadLong();
            SkipDemoBytes(buffer, uint32_t(buffer.ReadLong()));
        }
        break;
    case DEMO_REGISTRY_WRITE:
        buffer.ReadBits(1, false);
        break;
    case DEMO_FILE_READ:
        if (buffer.ReadBits(1, false))
            SkipDemoBytes(buffer, uint32_t(buffer.ReadLong()));
        break;
    case DEMO_HTTP_RESULT:
        buffer.ReadLong();
        buffer.ReadByte();
        buffer.ReadString();
        break;
    case DEMO_SYNC_BUFFER:
        SkipDemoBytes(buffer, uint32_t(buffer.ReadLong()));
        break;
    default:
        break;
    }
}

} // namespace

void JorlAppBase::WriteDemoRecordHeader()
{
    int delta = std::max(mUpdateCount - mDemo.mLastUpdate, 0);
    while (delta > kMaxHeaderDelta) {
        mDemo.mBuffer.WriteBits(kMaxHeaderDelta, 4);
        mDemo.mBuffer.WriteBits(0, 1);
        mDemo.mBuffer.WriteBits(DEMO_FILLER, 5);
        mDemo.mLastUpdate += kMaxHeaderDelta;
        delta -= kMaxHeaderDelta;
    }
    mDemo.mBuffer.WriteBits(delta, 4);
    mDemo.mLastUpdate = mUpdateCount;
}

// As the live handling of a mouse message: the widgets see the move and the
// application keeps the position (the game's cursor is drawn there).
void JorlAppBase::PlayMouseMove()
{
    mWidgetManager->MouseMove(mDemo.mMouseX, mDemo.mMouseY);
    mMouseX = mDemo.mMouseX;
    mMouseY = mDemo.mMouseY;
}

bool JorlAppBase::ReadDemoRecordHeader()
{
    if (mDemo.mNeedHeader) {
        mDemo.mLastUpdate += mDemo.mBuffer.ReadBits(4, false);
        mDemo.mShortRecord = mDemo.mBuffer.ReadBits(1, false) != 0;
        mDemo.mCommand = mDemo.mBuffer.ReadBits(mDemo.mShortRecord ? 1 : 5, false);
        mDemo.mNeedHeader = false;
    }
    return mUpdateCount == mDemo.mLastUpdate;
}

namespace {

void WriteLongRecord(JorlAppBase& app, int command)
{
    app.WriteDemoRecordHeader();
    app.mDemo.mBuffer.WriteBits(0, 1);
    app.mDemo.mBuffer.WriteBits(command, 5);
}

void WriteShortRecord(JorlAppBase& app, int subCommand)
{
    app.WriteDemoRecordHeader();
    app.mDemo.mBuffer.WriteBits(1, 1);
    app.mDemo.mBuffer.WriteBits(subCommand, 1);
}

} // namespace

void JorlAppBase::RecordDeferredMessage(const Message& message)
{
    const uint32_t m = message.message;
    if (IsMouseMessage(m)) {
        // A drag outside the window gives coordinates the 12-bit fields
        // cannot hold; only the recording is clamped, the live input is not.
        int x = std::clamp(LParamX(message.lParam), 0, kMaxRecordedCoordinate);
        int y = std::clamp(LParamY(message.lParam), 0, kMaxRecordedCoordinate);
        int dx = x - mDemo.mMouseX;
        int dy = y - mDemo.mMouseY;
        if (std::abs(dx) > kMaxRelativeMove || std::abs(dy) > kMaxRelativeMove) {
            WriteLongRecord(*this, DEMO_MOUSE_POSITION);
            mDemo.mBuffer.WriteBits(x, 12);
            mDemo.mBuffer.WriteBits(y, 12);
        } else if (dx != 0 || dy != 0) {
            WriteShortRecord(*this, DEMO_SHORT_MOUSE_MOVE);
            mDemo.mBuffer.WriteBits(dx, 6);
            mDemo.mBuffer.WriteBits(dy, 6);
        }
        int code = 0;
        bool down = false;
        if (MouseButtonOf(m, code, down)) {
            WriteShortRecord(*this, DEMO_SHORT_MOUSE_BUTTON);
            mDemo.mBuffer.WriteBits(down ? 1 : 0, 1);
            mDemo.mBuffer.WriteBits(code, 3);
        }
        mDemo.mMouseX = x;
        mDemo.mMouseY = y;
        return;
    }
    switch (m) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        WriteLongRecord(*this, DEMO_KEY_DOWN);
        mDemo.mBuffer.WriteBits(int(message.wParam), 8);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        WriteLongRecord(*this, DEMO_KEY_UP);
        mDemo.mBuffer.WriteBits(int(message.wParam), 8);
        break;
    case WM_CHAR:
        WriteLongRecord(*this, DEMO_KEY_CHAR);
        mDemo.mBuffer.WriteBits(1, 1);
        mDemo.mBuffer.WriteBits(int(message.wParam & 0xFFFF), 16);
        break;
    case WM_MOUSEWHEEL:
        WriteLongRecord(*this, DEMO_MOUSE_WHEEL);
        mDemo.mBuffer.WriteBits(WheelDelta(message.wParam) / WHEEL_DELTA, 8);
        break;
    case WM_SIZE:
        WriteLongRecord(*this, DEMO_MINIMISE);
        mDemo.mBuffer.WriteByte(message.wParam == SIZE_MINIMIZED ? 1 : 0);
        break;
    case WM_CLOSE:
        if (message.window == mMainWindow || message.window == mInvisibleWindow)
            WriteLongRecord(*this, DEMO_CLOSE);
        break;
    case WM_ACTIVATEAPP:
        if (message.window == mMainWindow) {
            WriteLongRecord(*this, DEMO_ACTIVATE);
            mDemo.mBuffer.WriteBits(message.wParam != 0 ? 1 : 0, 1);
        }
        break;
    default:
        break;
    }
}

void JorlAppBase::RecordRefreshRate()
{
    WriteLongRecord(*this, DEMO_DISPLAY_MODE);
    mDemo.mBuffer.WriteBool(mWindowed);
    mDemo.mBuffer.WriteByte(mRefreshRate);
}

void JorlAppBase::RecordLoadingCompleted() { WriteLongRecord(*this, DEMO_LOADING_COMPLETED); }

void JorlAppBase::RecordMouseInWindow(bool inside)
{
    WriteLongRecord(*this, inside ? DEMO_MOUSE_ENTER : DEMO_MOUSE_EXIT);
}

void JorlAppBase::ReadDemoFirstRecord()
{
    ReadDemoRecordHeader();
    mWindowed = mDemo.mBuffer.ReadBool();
    mRefreshRate = mDemo.mBuffer.ReadByte();
    mDemo.mNeedHeader = true;
}

void JorlAppBase::SyncDemoBuffer(Buffer& buffer)
{
    if (mDemo.mRecording) {
        WriteLongRecord(*this, DEMO_SYNC_BUFFER);
        mDemo.mBuffer.WriteLong(buffer.GetDataLen());
        if (buffer.GetDataLen() > 0)
            mDemo.mBuffer.WriteBytes(buffer.GetData(), buffer.GetDataLen());
    } else if (mDemo.mPlaying && !mDemo.mClosing) {
        ReadDemoRecordHeader();
        mDemo.mNeedHeader = true;
        std::vector<uint8_t> bytes = ReadDemoBytes(mDemo.mBuffer, uint32_t(mDemo.mBuffer.ReadLong()));
        buffer.Clear();
        buffer.SetData(bytes.data(), int(bytes.size()));
    }
}

void JorlAppBase::SyncDemoString(std::string& text)
{
    // Only a running demo limits the text to what a record holds.
    if (!mDemo.mRecording && !mDemo.mPlaying)
        return;
    Buffer buffer;
    buffer.WriteString(text);
    SyncDemoBuffer(buffer);
    text = buffer.ReadString();
}

void JorlAppBase::SyncDemoBool(bool& flag)
{
    if (!mDemo.mRecording && !mDemo.mPlaying)
        return;
    Buffer buffer;
    buffer.WriteBool(flag);
    SyncDemoBuffer(buffer);
    flag = buffer.ReadBool();
}

void JorlAppBase::StopDemo()
{
    mDemo.mRecording = false;
    mDemo.mPlaying = false;
}

void JorlAppBase::PlayDemoCommands()
{
    if (!mDemo.mPlaying)
        return;
    while (!mClosing) {
        if (mUpdateCount != mDemo.mLastUpdate)
            return;
        // The stream is over when no header is pending and fewer than 8
        // bits are left: those are the zeros that fill the file's last byte
        // (no record is that short). A header already read is applied even
        // when nothing follows it.
        if (mDemo.mNeedHeader && mDemo.mBuffer.GetDataBitSize() - mDemo.mBuffer.GetReadBitPos() < 8)
            return;
        if (!ReadDemoRecordHeader())
            return;
        mDemo.mNeedHeader = true;

        if (mDemo.mShortRecord) {
            if (mDemo.mCommand == DEMO_SHORT_MOUSE_MOVE) {
                int dx = mDemo.mBuffer.ReadBits(6, true);
                int dy = mDemo.mBuffer.ReadBits(6, true);
                mDemo.mMouseX = mDemo.mMouseX + dx;
                mDemo.mMouseY = mDemo.mMouseY + dy;
                PlayMouseMove();
            } else {
                bool down = mDemo.mBuffer.ReadBits(1, false) != 0;
                int code = mDemo.mBuffer.ReadBits(3, true);
                // The live handling moves to every button message's
                // position first; widgets holding a button see it as a drag.
                PlayMouseMove();
                if (down)
                    mWidgetManager->MouseDown(mDemo.mMouseX, mDemo.mMouseY, code);
                else
                    mWidgetManager->MouseUp(mDemo.mMouseX, mDemo.mMouseY, code);
            }
            continue;
        }

        switch (mDemo.mCommand) {
        case DEMO_MOUSE_POSITION:
            mDemo.mMouseX = mDemo.mBuffer.ReadBits(12, false);
            mDemo.mMouseY = mDemo.mBuffer.ReadBits(12, false);
            PlayMouseMove();
            break;
        case DEMO_ACTIVATE:
            mActive = mDemo.mBuffer.ReadBits(1, false) != 0;
            UpdateFocus();
            if (mActive && !mWindowed)
                mWidgetManager->MarkAllDirty();
            if (mUrlOpenPending && !mActive)
                OnOpenUrlSucceeded(mOpenedUrl);
            break;
        case DEMO_MINIMISE: {
            bool minimised = mDemo.mBuffer.ReadByte() != 0;
            if (!mClosing && minimised != mMinimised) {
                mMinimised = minimised;
                if (minimised) {
                    Mute(true);
                } else {
                    Unmute(true);
                    mWidgetManager->MarkAllDirty();
                }
            }
            UpdateFocus();
            break;
        }
        case DEMO_KEY_DOWN:
            mWidgetManager->KeyDown(mDemo.mBuffer.ReadBits(8, false));
            break;
        case DEMO_KEY_UP:
            mWidgetManager->KeyUp(mDemo.mBuffer.ReadBits(8, false));
            break;
        case DEMO_KEY_CHAR: {
            bool wide = mDemo.mBuffer.ReadBits(1, false) != 0;
            mWidgetManager->KeyChar(uint16_t(mDemo.mBuffer.ReadBits(wide ? 16 : 8, false)));
            break;
        }
        case DEMO_CLOSE:
            Shutdown();
            break;
        case DEMO_MOUSE_ENTER:
            mMouseInWindow = true;
            UpdateCursor();
            break;
        case DEMO_MOUSE_EXIT:
            mWidgetManager->MouseExit(mDemo.mMouseX, mDemo.mMouseY);
            mMouseInWindow = false;
            UpdateCursor();
            break;
        case DEMO_LOADING_COMPLETED:
            mDemo.mLoadingCompleted = true;
            break;
        case DEMO_MOUSE_WHEEL:
            mWidgetManager->MouseWheel(mDemo.mBuffer.ReadBits(8, true));
            break;
        case DEMO_DISPLAY_MODE:
            mWindowed = mDemo.mBuffer.ReadBool();
            mRefreshRate = mDemo.mBuffer.ReadByte();
            break;
        default:
            // Outside values are taken by their readers where the run reads
            // them; fillers carry nothing. One found here was not taken at
            // its update (the replay went another way): it is passed over
            // whole rather than read as the next header.
            SkipDemoRecordPayload(mDemo.mBuffer, mDemo.mCommand);
            break;
        }
    }
}

} // namespace Jorl
