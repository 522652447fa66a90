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
    int delta = std::max(mUpdateCount - mDemoLastUpdate, 0);
    while (delta > kMaxHeaderDelta) {
        mDemoBuffer.WriteBits(kMaxHeaderDelta, 4);
        mDemoBuffer.WriteBits(0, 1);
        mDemoBuffer.WriteBits(DEMO_FILLER, 5);
        mDemoLastUpdate += kMaxHeaderDelta;
        delta -= kMaxHeaderDelta;
    }
    mDemoBuffer.WriteBits(delta, 4);
    mDemoLastUpdate = mUpdateCount;
}

// As the live handling of a mouse message: the widgets see the move and the
// application keeps the position (the game's cursor is drawn there).
void JorlAppBase::PlayMouseMove()
{
    mWidgetManager->MouseMove(mDemoMouseX, mDemoMouseY);
    mMouseX = mDemoMouseX;
    mMouseY = mDemoMouseY;
}

bool JorlAppBase::ReadDemoRecordHeader()
{
    if (mDemoNeedHeader) {
        mDemoLastUpdate += mDemoBuffer.ReadBits(4, false);
        mDemoShortRecord = mDemoBuffer.ReadBits(1, false) != 0;
        mDemoCommand = mDemoBuffer.ReadBits(mDemoShortRecord ? 1 : 5, false);
        mDemoNeedHeader = false;
    }
    return mUpdateCount == mDemoLastUpdate;
}

namespace {

void WriteLongRecord(JorlAppBase& app, int command)
{
    app.WriteDemoRecordHeader();
    app.mDemoBuffer.WriteBits(0, 1);
    app.mDemoBuffer.WriteBits(command, 5);
}

void WriteShortRecord(JorlAppBase& app, int subCommand)
{
    app.WriteDemoRecordHeader();
    app.mDemoBuffer.WriteBits(1, 1);
    app.mDemoBuffer.WriteBits(subCommand, 1);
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
        int dx = x - mDemoMouseX;
        int dy = y - mDemoMouseY;
        if (std::abs(dx) > kMaxRelativeMove || std::abs(dy) > kMaxRelativeMove) {
            WriteLongRecord(*this, DEMO_MOUSE_POSITION);
            mDemoBuffer.WriteBits(x, 12);
            mDemoBuffer.WriteBits(y, 12);
        } else if (dx != 0 || dy != 0) {
            WriteShortRecord(*this, DEMO_SHORT_MOUSE_MOVE);
            mDemoBuffer.WriteBits(dx, 6);
            mDemoBuffer.WriteBits(dy, 6);
        }
        int code = 0;
        bool down = false;
        if (MouseButtonOf(m, code, down)) {
            WriteShortRecord(*this, DEMO_SHORT_MOUSE_BUTTON);
            mDemoBuffer.WriteBits(down ? 1 : 0, 1);
            mDemoBuffer.WriteBits(code, 3);
        }
        mDemoMouseX = x;
        mDemoMouseY = y;
        return;
    }
    switch (m) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        WriteLongRecord(*this, DEMO_KEY_DOWN);
        mDemoBuffer.WriteBits(int(message.wParam), 8);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        WriteLongRecord(*this, DEMO_KEY_UP);
        mDemoBuffer.WriteBits(int(message.wParam), 8);
        break;
    case WM_CHAR:
        WriteLongRecord(*this, DEMO_KEY_CHAR);
        mDemoBuffer.WriteBits(1, 1);
        mDemoBuffer.WriteBits(int(message.wParam & 0xFFFF), 16);
        break;
    case WM_MOUSEWHEEL:
        WriteLongRecord(*this, DEMO_MOUSE_WHEEL);
        mDemoBuffer.WriteBits(WheelDelta(message.wParam) / WHEEL_DELTA, 8);
        break;
    case WM_SIZE:
        WriteLongRecord(*this, DEMO_MINIMISE);
        mDemoBuffer.WriteByte(message.wParam == SIZE_MINIMIZED ? 1 : 0);
        break;
    case WM_CLOSE:
        if (message.window == mMainWindow || message.window == mInvisibleWindow)
            WriteLongRecord(*this, DEMO_CLOSE);
        break;
    case WM_ACTIVATEAPP:
        if (message.window == mMainWindow) {
            WriteLongRecord(*this, DEMO_ACTIVATE);
            mDemoBuffer.WriteBits(message.wParam != 0 ? 1 : 0, 1);
        }
        break;
    default:
        break;
    }
}

void JorlAppBase::RecordRefreshRate()
{
    WriteLongRecord(*this, DEMO_DISPLAY_MODE);
    mDemoBuffer.WriteBool(mWindowed);
    mDemoBuffer.WriteByte(mRefreshRate);
}

void JorlAppBase::RecordLoadingCompleted() { WriteLongRecord(*this, DEMO_LOADING_COMPLETED); }

void JorlAppBase::RecordMouseInWindow(bool inside)
{
    WriteLongRecord(*this, inside ? DEMO_MOUSE_ENTER : DEMO_MOUSE_EXIT);
}

void JorlAppBase::ReadDemoFirstRecord()
{
    ReadDemoRecordHeader();
    mWindowed = mDemoBuffer.ReadBool();
    mRefreshRate = mDemoBuffer.ReadByte();
    mDemoNeedHeader = true;
}

void JorlAppBase::SyncDemoBuffer(Buffer& buffer)
{
    if (mRecordingDemo) {
        WriteLongRecord(*this, DEMO_SYNC_BUFFER);
        mDemoBuffer.WriteLong(buffer.GetDataLen());
        if (buffer.GetDataLen() > 0)
            mDemoBuffer.WriteBytes(buffer.GetData(), buffer.GetDataLen());
    } else if (mPlayingDemo && !mDemoClosing) {
        ReadDemoRecordHeader();
        mDemoNeedHeader = true;
        std::vector<uint8_t> bytes = ReadDemoBytes(mDemoBuffer, uint32_t(mDemoBuffer.ReadLong()));
        buffer.Clear();
        buffer.SetData(bytes.data(), int(bytes.size()));
    }
}

void JorlAppBase::SyncDemoString(std::string& text)
{
    // Only a running demo limits the text to what a record holds.
    if (!mRecordingDemo && !mPlayingDemo)
        return;
    Buffer buffer;
    buffer.WriteString(text);
    SyncDemoBuffer(buffer);
    text = buffer.ReadString();
}

void JorlAppBase::SyncDemoBool(bool& flag)
{
    if (!mRecordingDemo && !mPlayingDemo)
        return;
    Buffer buffer;
    buffer.WriteBool(flag);
    SyncDemoBuffer(buffer);
    flag = buffer.ReadBool();
}

void JorlAppBase::StopDemo()
{
    mRecordingDemo = false;
    mPlayingDemo = false;
}

void JorlAppBase::PlayDemoCommands()
{
    if (!mPlayingDemo)
        return;
    while (!mClosing) {
        if (mUpdateCount != mDemoLastUpdate)
            return;
        // The stream is over when no header is pending and fewer than 8
        // bits are left: those are the zeros that fill the file's last byte
        // (no record is that short). A header already read is applied even
        // when nothing follows it.
        if (mDemoNeedHeader && mDemoBuffer.GetDataBitSize() - mDemoBuffer.GetReadBitPos() < 8)
            return;
        if (!ReadDemoRecordHeader())
            return;
        mDemoNeedHeader = true;

        if (mDemoShortRecord) {
            if (mDemoCommand == DEMO_SHORT_MOUSE_MOVE) {
                int dx = mDemoBuffer.ReadBits(6, true);
                int dy = mDemoBuffer.ReadBits(6, true);
                mDemoMouseX = mDemoMouseX + dx;
                mDemoMouseY = mDemoMouseY + dy;
                PlayMouseMove();
            } else {
                bool down = mDemoBuffer.ReadBits(1, false) != 0;
                int code = mDemoBuffer.ReadBits(3, true);
                // The live handling moves to every button message's
                // position first; widgets holding a button see it as a drag.
                PlayMouseMove();
                if (down)
                    mWidgetManager->MouseDown(mDemoMouseX, mDemoMouseY, code);
                else
                    mWidgetManager->MouseUp(mDemoMouseX, mDemoMouseY, code);
            }
            continue;
        }

        switch (mDemoCommand) {
        case DEMO_MOUSE_POSITION:
            mDemoMouseX = mDemoBuffer.ReadBits(12, false);
            mDemoMouseY = mDemoBuffer.ReadBits(12, false);
            PlayMouseMove();
            break;
        case DEMO_ACTIVATE:
            mActive = mDemoBuffer.ReadBits(1, false) != 0;
            UpdateFocus();
            if (mActive && !mWindowed)
                mWidgetManager->MarkAllDirty();
            if (mUrlOpenPending && !mActive)
                OnOpenUrlSucceeded(mOpenedUrl);
            break;
        case DEMO_MINIMISE: {
            bool minimised = mDemoBuffer.ReadByte() != 0;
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
            mWidgetManager->KeyDown(mDemoBuffer.ReadBits(8, false));
            break;
        case DEMO_KEY_UP:
            mWidgetManager->KeyUp(mDemoBuffer.ReadBits(8, false));
            break;
        case DEMO_KEY_CHAR: {
            bool wide = mDemoBuffer.ReadBits(1, false) != 0;
            mWidgetManager->KeyChar(uint16_t(mDemoBuffer.ReadBits(wide ? 16 : 8, false)));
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
            mWidgetManager->MouseExit(mDemoMouseX, mDemoMouseY);
            mMouseInWindow = false;
            UpdateCursor();
            break;
        case DEMO_LOADING_COMPLETED:
            mDemoLoadingCompleted = true;
            break;
        case DEMO_MOUSE_WHEEL:
            mWidgetManager->MouseWheel(mDemoBuffer.ReadBits(8, true));
            break;
        case DEMO_DISPLAY_MODE:
            mWindowed = mDemoBuffer.ReadBool();
            mRefreshRate = mDemoBuffer.ReadByte();
            break;
        default:
            // Outside values are taken by their readers where the run reads
            // them; fillers carry nothing. One found here was not taken at
            // its update (the replay went another way): it is passed over
            // whole rather than read as the next header.
            SkipDemoRecordPayload(mDemoBuffer, mDemoCommand);
            break;
        }
    }
}

} // namespace Jorl
