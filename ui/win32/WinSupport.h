#pragma once
// What the four windows share: a window object bound to its native window,
// the modal show, the error guard of every window procedure, the hourglass,
// the fonts and pixel scale, the bevelled panel, tool tips and the outer
// geometry that the settings file keeps.
#include <windows.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/DesktopSettings.h"

namespace zrml::win32ui {

// Shows an error that escaped from a handler in the error box; the program goes on.
void showException(const std::string& message);

// Runs a handler; an error leaving it goes to the error box.
template <class Handler> void runGuarded(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        showException(e.what());
    } catch (...) {
        showException("Unknown error.");
    }
}

// A top-level window of the program, bound to its native window.
class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle = nullptr;

    // Shows the window modally: every other window of the thread is disabled
    // until the window closes (its modal result set, or the window hidden).
    // dialogKeys: Tab, Enter and Escape work as in a dialog box.
    int ShowModal(bool dialogKeys = false);
    bool inModalShow() const { return modal_; }
    // How many modal shows have begun.
    int modalShows() const { return modalShows_; }
    int modalResult() const { return modalResult_; }
    // Ends the modal show with this result (0 leaves it running).
    void setModalResult(int result) { modalResult_ = result; }

protected:
    void create(const char* className, DWORD exStyle, DWORD style, const char* caption, int left, int top,
                int width, int height, HWND owner, HMENU menu);
    // Called for every message; the default is the platform's.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Called when a modal show starts, before the window is shown.
    virtual void beforeModalShow() {}

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    int modalResult_ = 0;
    bool modal_ = false;
    int modalShows_ = 0;
};

// The hourglass over every window of the program while a run holds the thread.
void setBusyCursor(bool busy);
bool busyCursor();

// Design pixels (96 dots per inch) in the screen's pixels.
int px(int designPixels);
// The windows' classic 8-point "MS Sans Serif".
HFONT classicFont();
// A font by face name and character height in design pixels.
HFONT makeFont(const char* face, int height, DWORD pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE);
void setFont(HWND control, HFONT font);

// A child panel with a lowered bevel on a background of its own colour;
// it hands its children's notifications to its parent.
HWND createPanel(HWND parent, int id, COLORREF background, int left, int top, int width, int height);
HBRUSH panelBrush(HWND panel);

// A child control; the text is its caption.
HWND createControl(HWND parent, const char* className, const char* text, DWORD style, int id, int left,
                   int top, int width, int height, DWORD exStyle = 0);

// Tool tips: one tip window per top-level window, one tip per control.
HWND createToolTips(HWND owner);
void addToolTip(HWND tips, HWND control, const char* text);

// A tip window that shows one text where it is told, as the menu's hints.
HWND createTrackingTip(HWND owner);
// Shows the text at a screen point; an empty text hides the tip.
void showTrackingTip(HWND tip, HWND owner, const std::string& text, POINT at);

// The names of a drop from the shell, whole however long. The caller
// releases the drop (DragFinish).
std::vector<std::string> droppedFiles(HDROP drop);

// A control's text in the system code page.
std::string windowText(HWND window);
// A list box line in the system code page, as long as LB_GETTEXT says it is.
std::string listBoxText(HWND list, int index);
// The width of a control's text in its font, or of a text in a font, in pixels.
int textWidth(HWND control);
int textWidth(HWND control, const std::string& text, HFONT font);
// The character height of a font on a control's screen.
int fontHeight(HWND control, HFONT font);

// Outer geometry (title bar and borders included), in screen pixels.
RECT outerRect(HWND window);
int outerTop(HWND window);
int outerLeft(HWND window);
int outerHeight(HWND window);
int outerWidth(HWND window);
void setOuterRect(HWND window, int left, int top, int width, int height);
// Gives the window a client area of this size, as the platform's frame
// makes it (a frame drawn thinner than the style's metrics included).
void setClientSize(HWND window, int width, int height);
// The outer size of a window style whose client area has the given size.
SIZE outerSizeForClient(DWORD style, DWORD exStyle, bool menu, int clientWidth, int clientHeight);

desktop::OuterRect outerGeometryOf(HWND window);
// Puts Top, Left, Height and Width into a window, in this order, each at
// once; a missing value keeps the window's own.
void placeWindow(HWND window, const desktop::SavedGeometry& geometry);
// The monitors' work areas (without task bars).
std::vector<desktop::OuterRect> monitorWorkAreas();

} // namespace zrml::win32ui
