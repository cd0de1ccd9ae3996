/*
 * Wraps the plain Win32 calls that the forms are built on. Window ties a C++ object to a window
 * handle: create passes the object along, windowProc stores it with the window and routes later
 * messages to handleMessage, and ShowModal runs a nested loop on top of that. The rest are free
 * functions for controls, panels, tips, fonts, texts and geometry. Design sizes go through px
 * where the code scales them, while the geometry functions take and return screen pixels. The busy
 * flag is shared state that windowProc consults for the cursor.
 */
#include "ui/win32/WinSupport.h"

#include <shellapi.h>

#include <commctrl.h>

#include <vector>

#include "ui/win32/Dialogs.h"

namespace zrml::win32ui {

namespace {

// Set by setBusyCursor and read in windowProc, which keeps the wait cursor while it is true.
bool g_busy = false;

HINSTANCE instance()
{
    return GetModuleHandleA(nullptr);
}

void registerClassOnce(const char* className, WNDPROC proc)
{
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    // A class that is already registered keeps its first window procedure; the proc given in a
    // later call is ignored.
    if (GetClassInfoExA(instance(), className, &existing))
        return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance();
    wc.hIcon = LoadIconA(instance(), MAKEINTRESOURCEA(1));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A system colour used as a class brush has to be given as its index plus one.
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    RegisterClassExA(&wc);
}

// Remembers just the windows that ShowModal itself disabled. One that was disabled before, for
// instance by an outer modal window, is not listed and so stays disabled afterwards.
struct DisabledWindows {
    HWND modal;
    std::vector<HWND> windows;
};

BOOL CALLBACK disableOther(HWND window, LPARAM param)
{
    auto* d = reinterpret_cast<DisabledWindows*>(param);
    if (window != d->modal && IsWindowVisible(window) && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        d->windows.push_back(window);
    }
    return TRUE;
}

const char* const kPanelBrush = "zrml.panel.brush";

LRESULT CALLBACK panelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // WM_PAINT fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, panelBrush(hwnd));
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Controls report to their direct parent, which is the panel. Passing these on unchanged lets
    // the form handle them as if the controls stood on it, and the returned value matters: for the
    // colour messages it is the brush to paint with.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return SendMessageA(GetParent(hwnd), message, wParam, lParam);
    // The panel owns its brush; it is deleted here, while the property still leads to it.
    case WM_NCDESTROY:
        if (HBRUSH brush = panelBrush(hwnd))
            DeleteObject(brush);
        RemovePropA(hwnd, kPanelBrush);
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

void showException(const std::string& message)
{
    MessageBoxes::showError(GetActiveWindow(), message);
}

Window::~Window()
{
    // The link to the object is cut before DestroyWindow, because the messages sent during
    // destruction would otherwise reach handleMessage of an object whose derived part is already
    // gone. windowProc then no longer clears Handle, so it is done here.
    if (Handle) {
        SetWindowLongPtrA(Handle, GWLP_USERDATA, 0);
        DestroyWindow(Handle);
        Handle = nullptr;
    }
}

void Window::create(const char* className, DWORD exStyle, DWORD style, const char* caption, int left, int top,
                    int width, int height, HWND owner, HMENU menu)
{
    registerClassOnce(className, &Window::windowProc);
    // The last argument carries the object to WM_NCCREATE, where windowProc sets Handle.
    // handleMessage can therefore use Handle while creation is still running, and the check below
    // looks at Handle instead of the return value.
    CreateWindowExA(exStyle, className, caption, style, left, top, width, height, owner, menu, instance(),
                    this);
    if (!Handle)
        throw std::runtime_error(std::string("Cannot create the window ") + className + ".");
}

LRESULT Window::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(Handle, message, wParam, lParam);
}

LRESULT CALLBACK Window::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->Handle = hwnd;
    } else {
        self = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }
    // Some messages arrive before WM_NCCREATE, and others after the destructor has cut the link;
    // both get the default treatment.
    if (!self)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_SETCURSOR && g_busy) {
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        // TRUE ends the cursor handling, so that no default code puts the arrow back.
        return TRUE;
    }
    LRESULT result = 0;
    // No error may pass through the platform's dispatch: it is shown, and the
    // message loop goes on.
    try {
        result = self->handleMessage(message, wParam, lParam);
    } catch (const std::exception& e) {
        showException(e.what());
    } catch (...) {
        showException("Unknown error.");
    }
    // The last message a window gets. The link is dropped after the handler has run, so the
    // handler can still use Handle; it also means that the object has to outlive its own handler.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        self->Handle = nullptr;
    }
    return result;
}

int Window::ShowModal(bool dialogKeys)
{
    // Zero means "still open", so a dialog has to set a nonzero result to close itself this way.
    // Hiding or destroying the window ends the loop too, and then 0 may be returned.
    modalResult_ = 0;
    modal_ = true;
    ++modalShows_;
    beforeModalShow();
    DisabledWindows disabled{Handle, {}};
    EnumThreadWindows(GetCurrentThreadId(), disableOther, reinterpret_cast<LPARAM>(&disabled));
    ShowWindow(Handle, SW_SHOW);
    SetActiveWindow(Handle);

    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg;
    while (modalResult_ == 0 && Handle && IsWindowVisible(Handle)) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        // WM_QUIT belongs to the outer loop. It is kept until the windows are enabled again and is
        // posted anew at the end.
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got == -1)
            break;
        // A message that IsDialogMessageA has handled, such as Tab moving the focus, must not be
        // dispatched a second time.
        if (dialogKeys && IsDialogMessageA(Handle, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // The others first, so that activation goes back to the owner.
    for (HWND w : disabled.windows)
        if (IsWindow(w))
            EnableWindow(w, TRUE);
    if (Handle)
        ShowWindow(Handle, SW_HIDE);
    modal_ = false;
    if (quit)
        PostQuitMessage(int(quitCode));
    return modalResult_;
}

void setBusyCursor(bool busy)
{
    g_busy = busy;
    // WM_SETCURSOR comes only with mouse activity, so the cursor is changed at once as well.
    SetCursor(LoadCursorA(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

bool busyCursor()
{
    return g_busy;
}

int px(int designPixels)
{
    // The screen's resolution is read once and kept for the life of the process, with 96 as the
    // fallback. MulDiv rounds to the nearest: at 120 dpi, 7 design pixels are 8.75 and become 9.
    static const int dpi = [] {
        HDC dc = GetDC(nullptr);
        const int d = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc)
            ReleaseDC(nullptr, dc);
        return d > 0 ? d : 96;
    }();
    return MulDiv(designPixels, dpi, 96);
}

HFONT makeFont(const char* face, int height, DWORD pitchAndFamily)
{
    // A negative height asks for the character height without internal leading; a positive one
    // would mean the whole cell and give smaller letters.
    return CreateFontA(-px(height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily, face);
}

// One font shared by the controls from createControl, so callers must not delete it.
HFONT classicFont()
{
    // 8 points at 96 dots per inch: 11 pixels.
    static const HFONT font = makeFont("MS Sans Serif", 11, VARIABLE_PITCH | FF_SWISS);
    return font;
}

void setFont(HWND control, HFONT font)
{
    SendMessageA(control, WM_SETFONT, WPARAM(font), TRUE);
}

HWND createPanel(HWND parent, int id, COLORREF background, int left, int top, int width, int height)
{
    static const char* const kClass = "TPanel";
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (!GetClassInfoExA(instance(), kClass, &existing)) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = panelProc;
        wc.hInstance = instance();
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = kClass;
        RegisterClassExA(&wc);
    }
    HWND panel = CreateWindowExA(0, kClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, left, top, width,
                                 height, parent, reinterpret_cast<HMENU>(INT_PTR(id)), instance(), nullptr);
    // The brush is kept as a property, since the window class is shared by panels of different
    // colours.
    SetPropA(panel, kPanelBrush, CreateSolidBrush(background));
    return panel;
}

HBRUSH panelBrush(HWND panel)
{
    return static_cast<HBRUSH>(GetPropA(panel, kPanelBrush));
}

HWND createControl(HWND parent, const char* className, const char* text, DWORD style, int id, int left,
                   int top, int width, int height, DWORD exStyle)
{
    HWND control = CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, left, top, width,
                                   height, parent, reinterpret_cast<HMENU>(INT_PTR(id)), instance(), nullptr);
    if (!control)
        throw std::runtime_error(std::string("Cannot create a control of the class ") + className + ".");
    // Without this a new control would draw in the system font; textWidth also asks the control
    // for this font later.
    setFont(control, classicFont());
    return control;
}

HWND createToolTips(HWND owner)
{
    return CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                           instance(), nullptr);
}

void addToolTip(HWND tips, HWND control, const char* text)
{
    if (!tips)
        return;
    TTTOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // The tool is identified by the control's handle, and the tip window subclasses the control to
    // watch the mouse, so callers need not relay mouse messages.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = GetParent(control);
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    ti.lpszText = const_cast<char*>(text);
    SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

HWND createTrackingTip(HWND owner)
{
    HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                               WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance(), nullptr);
    if (!tip)
        return nullptr;
    TTTOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // Such a tip does not appear by hovering but when it is activated by message, and it stands
    // exactly at the position given.
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = owner;
    ti.lpszText = const_cast<char*>("");
    SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    return tip;
}

void showTrackingTip(HWND tip, HWND owner, const std::string& text, POINT at)
{
    if (!tip)
        return;
    TTTOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // The owner together with a zero id names the tool, so it must be the same owner that
    // createTrackingTip was given.
    ti.hwnd = owner;
    if (text.empty()) {
        SendMessageA(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
        return;
    }
    // Text and position are set before activation, so the tip does not first appear with its old
    // text or in its old place. The position is in screen coordinates.
    ti.lpszText = const_cast<char*>(text.c_str());
    SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

std::vector<std::string> droppedFiles(HDROP drop)
{
    // The index 0xFFFFFFFF asks for the number of files. The drop handle is not released here, so
    // DragFinish is left to the caller.
    std::vector<std::string> names(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0));
    for (UINT i = 0; i < names.size(); ++i) {
        // A cut name would name another file.
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        // The length excludes the closing null, which needs room during the copy: a name of 12
        // bytes gets a buffer of 13 and is then cut back to 12.
        names[i].resize(std::size_t(length) + 1);
        names[i].resize(DragQueryFileA(drop, i, names[i].data(), length + 1));
    }
    return names;
}

std::string windowText(HWND window)
{
    // Room for the closing null is added, and the text is then cut to the count really copied, as
    // the announced length may be larger.
    std::string text(std::size_t(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(std::size_t(GetWindowTextA(window, text.data(), int(text.size()))));
    return text;
}

std::string listBoxText(HWND list, int index)
{
    // An index outside the list yields LB_ERR and so an empty text.
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, WPARAM(index), 0);
    if (length == LB_ERR)
        return {};
    // The length may be more than the text (with a multi-byte code page it
    // counts as for the wide text): what LB_GETTEXT copies is the text.
    std::string text(std::size_t(length) + 1, '\0');
    const LRESULT copied =
        SendMessageA(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == LB_ERR ? 0 : std::size_t(copied));
    return text;
}

int textWidth(HWND control)
{
    return textWidth(control, windowText(control),
                     reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
}

int textWidth(HWND control, const std::string& text, HFONT font)
{
    HDC dc = GetDC(control);
    // A control that reports no font uses the system font, which a fresh DC already has selected,
    // so nothing is selected then.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &extent);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(control, dc);
    return extent.cx;
}

int fontHeight(HWND control, HFONT font)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    // Ascent plus descent; the extra spacing between lines is not included.
    return tm.tmHeight;
}

RECT outerRect(HWND window)
{
    // Screen coordinates, for child windows too; all zero if the call fails.
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

int outerTop(HWND window)
{
    return outerRect(window).top;
}

int outerLeft(HWND window)
{
    return outerRect(window).left;
}

int outerHeight(HWND window)
{
    const RECT r = outerRect(window);
    return r.bottom - r.top;
}

int outerWidth(HWND window)
{
    const RECT r = outerRect(window);
    return r.right - r.left;
}

void setOuterRect(HWND window, int left, int top, int width, int height)
{
    // For a child window SetWindowPos expects coordinates relative to its parent, unlike what
    // outerLeft and outerTop return, so the two fit together for top-level windows.
    SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void setClientSize(HWND window, int width, int height)
{
    RECT client{};
    GetClientRect(window, &client);
    // The difference between outer and client size is the frame, and it is kept. With 416 outside,
    // 400 inside and 500 wanted, the new outer width is 516.
    SetWindowPos(window, nullptr, 0, 0, outerWidth(window) + width - client.right,
                 outerHeight(window) + height - client.bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

SIZE outerSizeForClient(DWORD style, DWORD exStyle, bool menu, int clientWidth, int clientHeight)
{
    RECT r{0, 0, clientWidth, clientHeight};
    // Works from the styles alone, so no window has to exist yet. The rectangle grows outwards and
    // its left and top may turn negative, hence the subtraction. A menu is counted as a single
    // row, even if it would wrap.
    AdjustWindowRectEx(&r, style, menu, exStyle);
    return {r.right - r.left, r.bottom - r.top};
}

desktop::OuterRect outerGeometryOf(HWND w)
{
    return {outerLeft(w), outerTop(w), outerWidth(w), outerHeight(w)};
}

void placeWindow(HWND w, const desktop::SavedGeometry& g)
{
    // Absent values leave that side of the geometry as it is. The current rectangle is read again
    // for each step, so a limit that the window imposed in one step carries over into the next.
    if (g.top)
        setOuterRect(w, outerLeft(w), *g.top, outerWidth(w), outerHeight(w));
    if (g.left)
        setOuterRect(w, *g.left, outerTop(w), outerWidth(w), outerHeight(w));
    if (g.height)
        setOuterRect(w, outerLeft(w), outerTop(w), outerWidth(w), *g.height);
    if (g.width)
        setOuterRect(w, outerLeft(w), outerTop(w), *g.width, outerHeight(w));
}

std::vector<desktop::OuterRect> monitorWorkAreas()
{
    std::vector<desktop::OuterRect> areas;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            // The work area leaves out the taskbar. Edges become sizes: a second monitor from 1920
            // to 3840 is stored with left 1920 and width 1920. A monitor that cannot be queried is
            // skipped, and TRUE keeps the enumeration going.
            if (GetMonitorInfoA(monitor, &info)) {
                const RECT& r = info.rcWork;
                reinterpret_cast<std::vector<desktop::OuterRect>*>(data)->push_back(
                    {r.left, r.top, r.right - r.left, r.bottom - r.top});
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&areas));
    return areas;
}

} // namespace zrml::win32ui
