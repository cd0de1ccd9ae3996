#include "ui/win32/uMainRML.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "desktop/HelpText.h"
#include "desktop/MainLayout.h"
#include "desktop/MainMenu.h"
#include "ui/win32/Dialogs.h"
#include "ui/win32/SpeedButton.h"
#include "ui/win32/resource.h"
#include "ui/win32/uAboutRML.h"
#include "ui/win32/uInstrRML.h"
#include "ui/win32/uReqModList.h"

namespace zrml::win32ui {

TfrmMainRML* frmMainRML = nullptr;

namespace {

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
static_assert(IDM_EXIT - IDM_OPEN == int(desktop::MenuCommand::Exit), "one command identifier an item");

UINT commandId(desktop::MenuCommand command)
{
    return UINT(IDM_OPEN + int(command));
}

// The menu bar from the menu table; an item that is not visible is not in it.
HMENU buildMainMenu()
{
    HMENU bar = CreateMenu();
    for (const desktop::Menu& menu : desktop::mainMenu()) {
        HMENU popup = CreatePopupMenu();
        for (const desktop::MenuItem& item : menu.items)
            if (item.separator())
                AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
            else if (item.visible)
                AppendMenuA(popup, MF_STRING, commandId(item.command), item.caption);
        AppendMenuA(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), menu.caption);
    }
    return bar;
}

// The open dialog's choices, each a display text and a pattern, the whole
// closed by one more zero.
std::string openFilter()
{
    std::string filter;
    for (const desktop::FileFilter& f : desktop::kOpenFilters)
        filter += std::string(f.text) + '\0' + f.pattern + '\0';
    return filter;
}

// A drop is released on every way out of its handler, after the run.
class DropRelease {
public:
    explicit DropRelease(HDROP drop) : drop_(drop) {}
    ~DropRelease() { DragFinish(drop_); }
    DropRelease(const DropRelease&) = delete;
    DropRelease& operator=(const DropRelease&) = delete;

private:
    HDROP drop_;
};

} // namespace

TShiftState currentShiftState()
{
    return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

void AddLogLine(const std::string& text)
{
    if (frmMainRML)
        frmMainRML->presenter().addLogLine(text);
}

TfrmMainRML::TfrmMainRML()
{
    const SIZE outer = outerSizeForClient(kStyle, 0, true, px(desktop::kMainDesignClientWidth),
                                          px(desktop::kMainDesignClientHeight));
    mnuMain = buildMainMenu();
    create("TfrmMainRML", WS_EX_ACCEPTFILES, kStyle, desktop::kMainWindowTitle, desktop::kMainDesignLeft,
           desktop::kMainDesignTop, outer.cx, outer.cy, nullptr, mnuMain);
    setClientSize(Handle, px(desktop::kMainDesignClientWidth), px(desktop::kMainDesignClientHeight));
    tips_ = createToolTips(Handle);
    menuTips_ = createTrackingTip(Handle);

    btnOpen = createSpeedButton(Handle, IDC_BTNOPEN, "", Glyph::Open, true, 0, px(4), px(25), px(25));
    btnSave = createSpeedButton(Handle, IDC_BTNSAVE, "", Glyph::Save, true, 0, px(4), px(25), px(25));
    btnClear = createSpeedButton(Handle, IDC_BTNCLEAR, "", Glyph::Clear, true, 0, px(4), px(25), px(25));
    addToolTip(tips_, btnOpen, desktop::kOpenHint);
    addToolTip(tips_, btnSave, desktop::kSaveHint);
    addToolTip(tips_, btnClear, desktop::kClearHint);

    lstChanges = createControl(Handle, "LISTBOX", "",
                               WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT,
                               IDC_LSTCHANGES, px(4), px(33), px(100), px(100), WS_EX_CLIENTEDGE);
    // Consolas 9 points (height -12); the platform's font mapper picks a
    // monospaced face where it is not installed. Lines are 14 pixels high, or
    // as high as the font where that is more.
    logFont_.reset(makeFont("Consolas", 12, FIXED_PITCH | FF_MODERN));
    setFont(lstChanges, logFont_.get());
    SendMessageA(lstChanges, LB_SETITEMHEIGHT, 0, std::max(px(14), fontHeight(lstChanges, logFont_.get())));
    addToolTip(tips_, lstChanges, desktop::kLogHint);
    dragCursor_.reset(makeDragCursor());

    pnlSpecialControls =
        createPanel(Handle, IDC_PNLSPECIALCONTROLS, GetSysColor(COLOR_BTNFACE), 0, 0, px(100), px(50));
    lblTarvosk =
        createControl(pnlSpecialControls, "STATIC", desktop::kCreditLine, SS_RIGHT | SS_NOTIFY | SS_NOPREFIX,
                      IDC_LBLTARVOSK, px(8), px(24), px(80), px(18));
    addToolTip(tips_, lblTarvosk, desktop::kCreditHint);

    barStatus =
        CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, Handle,
                        reinterpret_cast<HMENU>(INT_PTR(IDC_BARSTATUS)), GetModuleHandleA(nullptr), nullptr);
    setFont(barStatus, classicFont());
    SendMessageA(barStatus, SB_SIMPLE, TRUE, 0);
    layoutControls();
}

TfrmMainRML::~TfrmMainRML()
{
    if (busyCursor())
        win32ui::setBusyCursor(false);
    if (frmMainRML == this)
        frmMainRML = nullptr;
    if (Handle) {
        SetWindowLongPtrA(Handle, GWLP_USERDATA, 0);
        DestroyWindow(Handle);
        Handle = nullptr;
    }
}

void TfrmMainRML::WMDropFiles(HDROP drop)
{
    const DropRelease release(drop);
    std::vector<desktop::DroppedName> names;
    for (const std::string& name : droppedFiles(drop))
        names.push_back({name, true});
    presenter_.filesDropped(names);
}

void TfrmMainRML::menuSelected(UINT item, UINT flags, HMENU menu)
{
    std::string hint;
    if (menu && flags != 0xFFFF && !(flags & (MF_POPUP | MF_SEPARATOR)) && item >= IDM_OPEN &&
        item <= IDM_EXIT)
        hint = desktop::menuItem(desktop::MenuCommand(item - IDM_OPEN)).hint;
    menuHint_ = hint;
    if (hint.empty()) {
        showTrackingTip(menuTips_, Handle, "", {});
        return;
    }
    // Beside the item, as a tool tip stands beside a control.
    RECT r{};
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i)
        if (GetMenuItemID(menu, i) == item)
            GetMenuItemRect(nullptr, menu, UINT(i), &r);
    showTrackingTip(menuTips_, Handle, hint, POINT{r.right + px(4), r.top});
}

bool TfrmMainRML::menuItemEnabled(UINT id) const
{
    const UINT state = mnuMain ? GetMenuState(mnuMain, id, MF_BYCOMMAND) : UINT(-1);
    if (state == UINT(-1))
        return id == IDM_INFO; // not in the menu: only the hidden item exists without one
    return !(state & (MF_DISABLED | MF_GRAYED));
}

std::vector<std::string> TfrmMainRML::logLines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < logLineCount(); ++i)
        lines.push_back(listBoxText(lstChanges, i));
    return lines;
}

void TfrmMainRML::addLogLine(const std::string& line)
{
    SendMessageA(lstChanges, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // Lines keep their full width: the horizontal scroll bar shows the rest.
    const int width = textWidth(lstChanges, line, logFont_.get());
    if (width + px(8) > logExtent_) {
        logExtent_ = width + px(8);
        SendMessageA(lstChanges, LB_SETHORIZONTALEXTENT, WPARAM(logExtent_), 0);
    }
}

void TfrmMainRML::clearLog()
{
    SendMessageA(lstChanges, LB_RESETCONTENT, 0, 0);
    logExtent_ = 0;
    SendMessageA(lstChanges, LB_SETHORIZONTALEXTENT, 0, 0);
}

void TfrmMainRML::setStatusText(const std::string& text)
{
    statusText_ = text;
    SendMessageA(barStatus, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(statusText_.c_str()));
}

void TfrmMainRML::enableControl(zrml::RunControl control, bool enabled)
{
    if (control == zrml::RunControl::Exit)
        EnableMenuItem(mnuMain, IDM_EXIT, MF_BYCOMMAND | static_cast<UINT>(enabled ? MF_ENABLED : MF_GRAYED));
    else
        EnableWindow(control == zrml::RunControl::Open    ? btnOpen
                     : control == zrml::RunControl::Clear ? btnClear
                                                          : btnSave,
                     enabled);
}

void TfrmMainRML::showMessage(const std::string& text)
{
    MessageBoxes::showMessage(Handle, text);
}

void TfrmMainRML::showErrorBox(const std::string& text)
{
    MessageBoxes::showError(Handle, text);
}

std::string TfrmMainRML::chooseFile(const desktop::OpenRequest& request)
{
    // No initial folder: the platform starts where the user last opened a file.
    return FileDialogs::getOpenFileName(Handle, request.title, openFilter());
}

int TfrmMainRML::showReqModsDialog()
{
    return reqMods_ ? reqMods_->showModal() : int(zrml::mrCancel);
}

void TfrmMainRML::showTable(const std::vector<desktop::MessageRow>& rows)
{
    // MessageBoxA breaks the lines at each carriage return and lines the tabs up.
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i ? "\r" : "") + rows[i].caption + rows[i].tabs + rows[i].value;
    MessageBoxes::showMessage(Handle, text);
}

void TfrmMainRML::showAboutWindow()
{
    if (about_)
        about_->ShowModal(true);
}

void TfrmMainRML::showInstructionsWindow()
{
    if (instructions_)
        instructions_->ShowModal(false);
}

desktop::OuterRect TfrmMainRML::outerGeometry(desktop::GeometryOf window) const
{
    const HWND w = window == desktop::GeometryOf::Main ? Handle : reqMods_ ? reqMods_->Handle : nullptr;
    return w ? outerGeometryOf(w) : desktop::OuterRect{};
}

void TfrmMainRML::placeWindow(desktop::GeometryOf window, const desktop::SavedGeometry& geometry)
{
    const HWND w = window == desktop::GeometryOf::Main ? Handle : reqMods_ ? reqMods_->Handle : nullptr;
    if (w)
        win32ui::placeWindow(w, geometry);
}

void TfrmMainRML::command(int id, int code, HWND control)
{
    // The speed buttons, the credit label and the menu items; a disabled
    // button or item does not run its handler.
    using Handler = void (desktop::MainPresenter::*)();
    static const std::pair<int, Handler> handlers[] = {
        {IDC_BTNOPEN, &desktop::MainPresenter::btnOpenClick},
        {IDC_BTNSAVE, &desktop::MainPresenter::btnSaveClick},
        {IDC_BTNCLEAR, &desktop::MainPresenter::btnClearClick},
        {IDC_LBLTARVOSK, &desktop::MainPresenter::lblTarvoskClick},
    };
    if (!control) {
        if (id >= IDM_OPEN && id <= IDM_EXIT && menuItemEnabled(UINT(id)))
            presenter_.menuCommand(desktop::MenuCommand(id - IDM_OPEN));
        return;
    }
    const bool allowed =
        id == IDC_LBLTARVOSK ? code == STN_CLICKED : code == BN_CLICKED && clickAllowed(control);
    for (const auto& [which, handler] : handlers)
        if (which == id && allowed)
            (presenter_.*handler)();
}

void TfrmMainRML::layoutControls()
{
    if (!barStatus)
        return;
    SendMessageA(barStatus, WM_SIZE, 0, 0);
    RECT c, bar;
    GetClientRect(Handle, &c);
    GetWindowRect(barStatus, &bar);
    const desktop::MainLayout l =
        desktop::mainLayout(c.right, c.bottom - (bar.bottom - bar.top), textWidth(lblTarvosk), px);
    for (const auto& [control, r] : {std::pair{btnOpen, l.open},
                                     {btnSave, l.save},
                                     {btnClear, l.clear},
                                     {lstChanges, l.log},
                                     {pnlSpecialControls, l.panel},
                                     {lblTarvosk, l.credit}})
        SetWindowPos(control, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TfrmMainRML::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_DROPFILES:
        WMDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_MENUSELECT:
        menuSelected(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        return 0;
    case WM_EXITMENULOOP:
        menuSelected(0, 0xFFFF, nullptr);
        return 0;
    case WM_DRAWITEM:
        drawSpeedButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_SIZE:
        layoutControls();
        return 0;
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {px(desktop::kMainMinOuterWidth),
                                                                 px(desktop::kMainMinOuterHeight)};
        return 0;
    case WM_SHOWWINDOW: {
        const LRESULT result = Window::handleMessage(message, wParam, lParam);
        if (wParam)
            presenter_.FormShow();
        return result;
    }
    case WM_SETCURSOR: {
        const HWND over = reinterpret_cast<HWND>(wParam);
        if (LOWORD(lParam) == HTCLIENT && (over == lstChanges || over == lblTarvosk)) {
            SetCursor(over == lstChanges ? dragCursor_.get() : LoadCursorA(nullptr, IDC_HELP));
            return TRUE;
        }
        break;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(lstChanges);
        return 0;
    case WM_CLOSE:
        // The Exit item, the close box and Alt+F4 all arrive here; during a
        // run the window stays.
        if (presenter_.closeRequested())
            DestroyWindow(Handle);
        return 0;
    case WM_DESTROY:
        if (quitOnDestroy_)
            PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return Window::handleMessage(message, wParam, lParam);
}

} // namespace zrml::win32ui
