#pragma once
// What the widget toolkit needs of the application that owns the widget
// manager. The application base implements it; the toolkit never includes
// the application base itself, so imports keep running one way.
#include <string>

namespace Jorl {

class DialogListener;
class Graphics;

class WidgetHost {
public:
    // True while drawing goes through the 3-D device.
    virtual bool Is3DAccelerated() = 0;
    // The canvas (1024 x 768 in this game).
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // 0 arrow, 1 hand, 2 drag.
    virtual void SetCursor(int type) = 0;
    // The game's cursor picture on top of the widgets; nothing when the game
    // draws none.
    virtual void DrawCursor(Graphics* graphics) = 0;
    // One step of the main loop; false when the loop is to end.
    virtual bool LoopStep(bool* updated) = 0;
    // The nesting depth of the loop steps running now (0 outside the loop).
    virtual int GetLoopDepth() = 0;
    // Takes the dialog out and schedules its deletion; false when none has the id.
    virtual bool KillDialogById(int id) = 0;
    // The listener every dialog reports to unless given another.
    virtual DialogListener* GetDialogListener() = 0;
    // Narrow text as the clipboard holds it.
    virtual void CopyToClipboard(const std::string& text) = 0;
    virtual std::string GetClipboardText() = 0;
    // Edit fields show a caret that follows the field (tablet machines).
    virtual bool IsCaretMode() = 0;
    // Edit fields accept typed characters up to 255 instead of 127.
    virtual bool AcceptsHighCharacters() = 0;

protected:
    ~WidgetHost() = default;
};

// The process's host (the application); null until one is published.
WidgetHost* GetWidgetHost();
void SetWidgetHost(WidgetHost* host);

} // namespace Jorl
