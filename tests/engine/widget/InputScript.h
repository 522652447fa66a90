#pragma once
// The scripted input harness of the widget tests: an application on the
// headless window system whose window receives what a user would do
// (pointer moves, presses, keys, typed text, focus changes). Each step is
// injected into the headless backend, dispatched through the application's
// own window procedure into its deferred queue and handed to the widget
// manager, as the main loop would; updates and draws run the application's
// own steps. Also widgets that log what reaches them, and a widget that
// fills its rectangle so draws can be read back as pixels.
#include "tests/engine/app/TestApp.h"

#include "engine/font/Font.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/window/InputEvent.h"
#include "engine/platform/window/MessageTranslator.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/widget/ButtonListener.h"
#include "engine/widget/Widget.h"
#include "engine/widget/WidgetManager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Jorl::Testing {

// One log shared by several widgets, in the order things happened.
using EventLog = std::vector<std::string>;

// A widget that logs the input it is given as "<name> <event>".
class LogWidget : public Widget {
public:
    LogWidget(EventLog* log, std::string name, const Rect& rect) : mLog(log), mName(std::move(name))
    {
        Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
    }
    ~LogWidget() override
    {
        if (mParent)
            mParent->RemoveWidget(this);
    }

    void Add(const std::string& event) { mLog->push_back(mName + " " + event); }
    static std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    void MouseEnter() override { Add("enter"); }
    void MouseLeave() override { Add("leave"); }
    void MouseMove(int x, int y) override { Add("move " + At(x, y)); }
    void MouseDrag(int x, int y) override { Add("drag " + At(x, y)); }
    void MouseDown(int x, int y, int button, int clicks) override
    {
        Add("down " + std::to_string(button) + "x" + std::to_string(clicks) + " " + At(x, y));
    }
    void MouseUp(int x, int y, int button, int) override { Add("up " + std::to_string(button) + " " + At(x, y)); }
    void MouseWheel(int notches) override { Add("wheel " + std::to_string(notches)); }
    void KeyDown(int key) override
    {
        Add("keydown " + std::to_string(key));
        Widget::KeyDown(key);
    }
    void KeyUp(int key) override { Add("keyup " + std::to_string(key)); }
    void KeyChar(uint16_t c) override { Add("char " + std::to_string(c)); }
    void GotFocus() override
    {
        Widget::GotFocus();
        Add("focus");
    }
    void LostFocus() override
    {
        Widget::LostFocus();
        Add("unfocus");
    }

    EventLog* mLog;
    std::string mName;
};

// Fills its rectangle with its colour 0 and logs each draw.
class FillWidget : public Widget {
public:
    FillWidget(EventLog* log, std::string name, const Rect& rect, const Color& color)
        : mLog(log), mName(std::move(name))
    {
        Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
        SetColor(0, color);
    }
    ~FillWidget() override
    {
        if (mParent)
            mParent->RemoveWidget(this);
    }
    void Draw(Graphics* g) override
    {
        if (mLog)
            mLog->push_back(mName);
        g->SetColor(GetColor(0));
        g->FillRect(0, 0, mWidth, mHeight);
    }

    EventLog* mLog;
    std::string mName;
};

// A font of blocks: each glyph is a filled block one pixel inside its cell
// (8 pixels wide; 'W' 40; control characters 0), drawn through the context
// so translation and clip apply. Ascent 12, height 16.
class BlockFont : public Font {
public:
    BlockFont()
    {
        mAscent = 12;
        mHeight = 16;
    }
    static int Width(wchar_t c) { return c < 32 ? 0 : (c == L'W' ? 40 : 8); }
    int StringWidth(const std::wstring& text) override
    {
        int w = 0;
        for (wchar_t c : text)
            w += Width(c);
        return w;
    }
    int CharWidth(wchar_t c) override { return Width(c); }
    void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color&, const Rect&) override
    {
        for (wchar_t c : text) {
            if (c != L' ' && Width(c) > 2)
                g->FillRect(x + 1, y - mAscent, Width(c) - 2, mAscent);
            x += Width(c);
        }
    }
    Font* Duplicate() const override { return new BlockFont(*this); }
};

// Logs what a button reports, as "<event> <id>".
class RecordingButtonListener : public ButtonListener {
public:
    void ButtonMouseDown(int id, int clicks) override
    {
        mEvents.push_back("down " + std::to_string(id) + "x" + std::to_string(clicks));
        ButtonListener::ButtonMouseDown(id, clicks);
    }
    void ButtonPressed(int id) override { mEvents.push_back("pressed " + std::to_string(id)); }
    void ButtonClicked(int id) override { mEvents.push_back("clicked " + std::to_string(id)); }
    void ButtonHeld(int id) override { mEvents.push_back("held " + std::to_string(id)); }
    void ButtonMouseEnter(int id) override { mEvents.push_back("enter " + std::to_string(id)); }
    void ButtonMouseLeave(int id) override { mEvents.push_back("leave " + std::to_string(id)); }
    void ButtonMouseMove(int id, int x, int y) override
    {
        mEvents.push_back("move " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    EventLog mEvents;
};

// The opaque 0xRRGGBB at a pixel of a 32-bit image.
inline uint32_t PixelAt(MemoryImage& image, int x, int y)
{
    return image.GetPixels()[size_t(y) * size_t(image.GetWidth()) + size_t(x)] & 0xFFFFFFu;
}

// Opaque 0xRRGGBB colours equal within one step a channel: blits and
// fills onto the screen round 255 down to 254.
inline testing::AssertionResult NearColor(uint32_t actual, uint32_t expected)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((actual >> shift) & 0xFF);
        const int e = int((expected >> shift) & 0xFF);
        if (a - e > 1 || e - a > 1)
            return testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return testing::AssertionSuccess();
}

// The steps a user takes, in window client coordinates.
class InputScript {
public:
    explicit InputScript(TestApp& app, Platform::VirtualClock& clock) : mApp(app), mClock(clock) {}

    void Move(int x, int y) { Inject(Platform::InputEvent::MouseMove(x, y)); }
    void Press(int x, int y, Platform::MouseButton b = Platform::MouseButton::Left)
    {
        Inject(Platform::InputEvent::MouseDown(b, x, y));
    }
    void Release(int x, int y, Platform::MouseButton b = Platform::MouseButton::Left)
    {
        Inject(Platform::InputEvent::MouseUp(b, x, y));
    }
    // A press and release that cannot pair with an earlier click.
    void Click(int x, int y, Platform::MouseButton b = Platform::MouseButton::Left)
    {
        mClock.AdvanceMilliseconds(Platform::MessageTranslator::kDoubleClickMs + 1);
        Move(x, y);
        Press(x, y, b);
        Release(x, y, b);
    }
    void DoubleClick(int x, int y)
    {
        Click(x, y);
        mClock.AdvanceMilliseconds(50);
        Press(x, y);
        Release(x, y);
    }
    // Press at the start, move through the points, release at the last one.
    void Drag(int fromX, int fromY, std::initializer_list<Point> path)
    {
        mClock.AdvanceMilliseconds(Platform::MessageTranslator::kDoubleClickMs + 1);
        Move(fromX, fromY);
        Press(fromX, fromY);
        Point last(fromX, fromY);
        for (const Point& p : path) {
            Move(p.mX, p.mY);
            last = p;
        }
        Release(last.mX, last.mY);
    }
    void Wheel(int steps) { Inject(Platform::InputEvent::Wheel(steps)); }
    // The pointer entering or leaving the window's client area; the
    // application notices at its next timer step.
    void EnterWindow() { Inject(Platform::InputEvent::Of(Platform::InputEvent::Type::MouseEnter)); }
    void LeaveWindow() { Inject(Platform::InputEvent::Of(Platform::InputEvent::Type::MouseLeave)); }

    void KeyDown(uint32_t vk) { Inject(Platform::InputEvent::KeyDown(vk)); }
    void KeyUp(uint32_t vk) { Inject(Platform::InputEvent::KeyUp(vk)); }
    void Key(uint32_t vk)
    {
        KeyDown(vk);
        KeyUp(vk);
    }
    // Modifiers held around a key, released in reverse order.
    void Chord(std::initializer_list<uint32_t> modifiers, uint32_t vk)
    {
        for (uint32_t m : modifiers)
            KeyDown(m);
        Key(vk);
        for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
            KeyUp(*it);
    }
    // Text as a keyboard types it: UTF-8 in, characters out.
    void Type(const std::string& utf8) { Inject(Platform::InputEvent::Typed(utf8)); }

    void FocusLost() { Inject(Platform::InputEvent::Of(Platform::InputEvent::Type::FocusLost)); }
    void FocusGained() { Inject(Platform::InputEvent::Of(Platform::InputEvent::Type::FocusGained)); }

    // A click left waiting in the window system, for a loop to pick up.
    void QueueClick(int x, int y)
    {
        mClock.AdvanceMilliseconds(Platform::MessageTranslator::kDoubleClickMs + 1);
        for (const Platform::InputEvent& e :
             {Platform::InputEvent::MouseMove(x, y), Platform::InputEvent::MouseDown(Platform::MouseButton::Left, x, y),
              Platform::InputEvent::MouseUp(Platform::MouseButton::Left, x, y)})
            mApp.Headless().Inject(mApp.mMainWindow, e);
    }

    // Time passes and the window system's pending messages (the window
    // timer's among them) are handled.
    void Tick(int ms = 10)
    {
        mClock.AdvanceMilliseconds(uint64_t(ms));
        Pump();
    }

    // n updates of the application (and so of the widget manager).
    void Update(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            mApp.UpdateFrame();
    }

private:
    // Into the window system, through the window procedure into the
    // application's queue, and from there to the widgets.
    void Inject(const Platform::InputEvent& event)
    {
        mApp.Headless().Inject(mApp.mMainWindow, event);
        Pump();
    }
    void Pump()
    {
        Platform::Message message;
        while (mApp.GetBackend().PeekMessage(message))
            mApp.GetBackend().DispatchMessage(message);
        mApp.ProcessDeferredMessages(false);
    }

    TestApp& mApp;
    Platform::VirtualClock& mClock;
};

// An initialised application with its window shown and active, the
// harness on it, and the widgets' shared log.
class WidgetAppTest : public testing::Test {
protected:
    WidgetAppTest() : mScope(mClock), mInput(mApp, mClock)
    {
        mApp.Init();
        mApp.GetBackend().ShowWindow(mApp.mMainWindow, Platform::ShowCommand::Show);
        Platform::Message message;
        while (mApp.GetBackend().PeekMessage(message))
            mApp.GetBackend().DispatchMessage(message);
        mApp.ProcessDeferredMessages(false);
        mApp.mInMainLoop = true;
        mInput.EnterWindow();
    }
    ~WidgetAppTest() override
    {
        // Out of their containers (and so of the manager) before they go.
        for (auto& w : mOwned) {
            if (w->mParent)
                w->mParent->RemoveWidget(w.get());
        }
    }

    WidgetManager& Manager() { return *mApp.mWidgetManager; }
    // A widget that lives until the test ends.
    template <typename W, typename... Args>
    W* Make(Args&&... args)
    {
        auto* widget = new W(std::forward<Args>(args)...);
        mOwned.emplace_back(widget);
        return widget;
    }
    // The same, added to the manager as a top-level widget.
    template <typename W, typename... Args>
    W* MakeTop(Args&&... args)
    {
        W* widget = Make<W>(std::forward<Args>(args)...);
        Manager().AddWidget(widget);
        return widget;
    }

    Platform::VirtualClock mClock;
    Platform::ScopedClock mScope;
    ScopedHomes mHomes;
    TestApp mApp;
    InputScript mInput;
    EventLog mLog;
    std::vector<std::unique_ptr<Widget>> mOwned;
};

} // namespace Jorl::Testing
