#include "ui/win32/uMainRML.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/AnsiText.h"
#include "platform/Registry.h"
#include "run/EngineSetting.h"
#include "run/MissionRun.h"
#include "run/SaveLog.h"
#include "settings/IniFile.h"
#include "settings/SettingsLocation.h"
#include "sevenzip/Locator.h"
#include "text/Paths.h"
#include "ui/shared/HelpText.h"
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
constexpr int kPanelHeight = 50;
// The open dialog's two choices, each a display text and a pattern.
const std::string kOpenFilter("DCSW mission file\0*.miz\0any other file\0*.*\0", 43);

// The drag cursor of the log list: an arrow above a small box.
HCURSOR makeDragCursor()
{
    const int size = GetSystemMetrics(SM_CXCURSOR);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HBITMAP mask = CreateBitmap(size, size * 2, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, mask);
    const POINT arrow[] = {{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}};
    auto shapes = [&](int dy, HBRUSH inside) {
        POINT a[7];
        for (int i = 0; i < 7; ++i)
            a[i] = {arrow[i].x, arrow[i].y + dy};
        HGDIOBJ b = SelectObject(dc, inside);
        HGDIOBJ p = SelectObject(dc, GetStockObject(BLACK_PEN));
        Polygon(dc, a, 7);
        Rectangle(dc, 9, 18 + dy, 20, 27 + dy);
        SelectObject(dc, b);
        SelectObject(dc, p);
    };
    RECT top{0, 0, size, size}, bottom{0, size, size, size * 2};
    FillRect(dc, &top, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    shapes(0, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))); // opaque where drawn
    FillRect(dc, &bottom, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    shapes(size, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))); // white inside, black outline
    SelectObject(dc, old);
    DeleteDC(dc);
    ICONINFO info{FALSE, 0, 0, mask, nullptr};
    HCURSOR cursor = CreateIconIndirect(&info);
    DeleteObject(mask);
    return cursor;
}

// The text's lower case in the system locale, as UTF-16 text.
std::u16string lowerCase(const std::string& ansi)
{
    std::u16string wide = platform::fromAnsi(ansi);
    if (!wide.empty())
        CharLowerBuffW(reinterpret_cast<wchar_t*>(wide.data()), DWORD(wide.size()));
    return wide;
}

} // namespace

TShiftState currentShiftState()
{
    return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

void AddLogLine(const std::string& text)
{
    if (frmMainRML)
        frmMainRML->addLogLine(text);
}

TfrmMainRML::TfrmMainRML()
{
    const SIZE outer = outerSizeForClient(kStyle, 0, true, px(kDesignClientWidth), px(kDesignClientHeight));
    mnuMain = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINMENU));
    create("TfrmMainRML", WS_EX_ACCEPTFILES, kStyle, "Zorvelt for DCS World", kDesignLeft, kDesignTop,
           outer.cx, outer.cy, nullptr, mnuMain);
    setClientSize(Handle, px(kDesignClientWidth), px(kDesignClientHeight));
    tips_ = createToolTips(Handle);

    btnOpen = createSpeedButton(Handle, IDC_BTNOPEN, "", Glyph::Open, true, 0, px(4), px(25), px(25));
    btnSave = createSpeedButton(Handle, IDC_BTNSAVE, "", Glyph::Save, true, 0, px(4), px(25), px(25));
    btnClear = createSpeedButton(Handle, IDC_BTNCLEAR, "", Glyph::Clear, true, 0, px(4), px(25), px(25));
    addToolTip(tips_, btnOpen, "Open a DCS mission file (.miz)");
    addToolTip(tips_, btnSave, "Save log to file (.log)");
    addToolTip(tips_, btnClear, "Clear all");

    lstChanges = createControl(Handle, "LISTBOX", "",
                               WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT,
                               IDC_LSTCHANGES, px(4), px(33), px(100), px(100), WS_EX_CLIENTEDGE);
    // Consolas 9 points (height -12); the platform's font mapper picks a
    // monospaced face where it is not installed. Lines are 14 pixels high, or
    // as high as the font where that is more.
    logFont_ = makeFont("Consolas", 12, FIXED_PITCH | FF_MODERN);
    setFont(lstChanges, logFont_);
    {
        HDC dc = GetDC(lstChanges);
        HGDIOBJ old = SelectObject(dc, logFont_);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(lstChanges, dc);
        SendMessageA(lstChanges, LB_SETITEMHEIGHT, 0, std::max<LONG>(px(14), tm.tmHeight));
    }
    addToolTip(tips_, lstChanges, "Open or Drop a mission file here ...");
    dragCursor_ = makeDragCursor();

    pnlSpecialControls = createPanel(Handle, IDC_PNLSPECIALCONTROLS, GetSysColor(COLOR_BTNFACE), 0, 0,
                                     px(100), px(kPanelHeight));
    lblTarvosk =
        createControl(pnlSpecialControls, "STATIC", help::kCreditLine, SS_RIGHT | SS_NOTIFY | SS_NOPREFIX,
                      IDC_LBLTARVOSK, px(8), px(kPanelHeight - 26), px(80), px(18));
    addToolTip(tips_, lblTarvosk, "About this utility");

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
    if (logFont_)
        DeleteObject(logFont_);
    if (dragCursor_)
        DestroyCursor(dragCursor_);
}

void TfrmMainRML::FormCreate()
{
    DragAcceptFiles(Handle, TRUE);

    const TIniFile ini(settingsFile_);
    readGeometry(ini, "MAIN", Handle);
    state_.FLastPath = ini.ReadString("PATH", "LastPath", kDefaultLastPath);
    state_.archiveEngine = windowEngine(ini);
    const std::string hint =
        state_.archiveEngine == ArchiveEngine::SevenZip ? missing7ZipHint(settingsFile_) : std::string();

    if (openRegistry_) {
        const auto registry = openRegistry_();
        state_.sevenZipExe = Find7Zip(*this, *registry, nullptr, hint);
    } else {
        state_.sevenZipExe = Find7Zip(*this, hint);
    }
}

void TfrmMainRML::FormShow()
{
    if (!reqMods_)
        return;
    const TIniFile ini(settingsFile_);
    readGeometry(ini, "MODS", reqMods_->Handle);
}

bool TfrmMainRML::FormClose()
{
    bool written = true;
    try {
        TIniFile ini(settingsFile_);
        writeGeometry(ini, "MAIN", Handle);
        if (reqMods_)
            writeGeometry(ini, "MODS", reqMods_->Handle);
        ini.WriteString("PATH", "LastPath", state_.FLastPath);
    } catch (const std::exception& e) {
        // The window still closes; the user learns once which file failed.
        written = false;
        if (firstWriteFailureOf(settingsFile_))
            showErrorBox(e.what());
    }
    DragAcceptFiles(Handle, FALSE);
    return written;
}

void TfrmMainRML::FormKeyDown(WORD key, TShiftState shift)
{
    if (!shift.ctrl || !shift.alt)
        return;
    switch (key) {
    case 'A':
        SendMessageA(Handle, WM_COMMAND, MAKEWPARAM(IDM_ABOUT, 0), 0);
        break;
    case 'I':
        SendMessageA(Handle, WM_COMMAND, MAKEWPARAM(IDM_INFO, 0), 0);
        break;
    case 'V':
        if (about_)
            about_->ShowModal(true);
        break;
    default:
        break;
    }
}

void TfrmMainRML::btnOpenClick()
{
    if (state_.runActive) {
        MessageBeep(MB_OK);
        return;
    }
    // No initial folder: the platform starts where the user last opened a file.
    const std::string fileName = FileDialogs::getOpenFileName(Handle, "Open a 'mission' file", kOpenFilter);
    if (fileName.empty())
        return;
    state_.mizPath = fileName;
    state_.FLastPath = ExtractFilePath(state_.mizPath);
    ProcessMission(state_.mizPath);
}

void TfrmMainRML::WMDropFiles(HDROP drop)
{
    // The drop handle is released on every path, after the run when there was one.
    struct Release {
        HDROP drop;
        ~Release() { DragFinish(drop); }
    } release{drop};

    if (state_.runActive) {
        MessageBeep(MB_OK);
        return;
    }
    if (DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) != 1) {
        setStatusText("Drop failure! Select one 'mission' file!");
        return;
    }
    // The whole name, however long: a cut one would name another file.
    const UINT length = DragQueryFileA(drop, 0, nullptr, 0);
    std::string name(std::size_t(length) + 1, '\0');
    name.resize(DragQueryFileA(drop, 0, name.data(), length + 1));
    state_.mizPath = name;
    state_.FLastPath = ExtractFilePath(state_.mizPath);
    if (lowerCase(ExtractFileExt(state_.mizPath)) == u".miz")
        ProcessMission(state_.mizPath);
}

void TfrmMainRML::ProcessMission(const std::string& archivePath)
{
    zrml::ProcessMission(state_, *this, archivePath);
}

bool TfrmMainRML::CheckMods()
{
    return zrml::CheckMods(state_, *this);
}

void TfrmMainRML::btnSaveClick()
{
    SaveLog(state_, *this, [this] { return logLines(); });
}

void TfrmMainRML::btnClearClick()
{
    zrml::ClearAll(state_, *this);
}

void TfrmMainRML::mnuInstructionsClick()
{
    if (instructions_)
        instructions_->ShowModal(false);
}

void TfrmMainRML::mnuAboutClick()
{
    if (about_)
        about_->ShowProgramInfo();
}

void TfrmMainRML::mnuInfoClick()
{
    if (about_)
        about_->ShowVersionInfo();
}

void TfrmMainRML::mnuExitClick()
{
    SendMessageA(Handle, WM_CLOSE, 0, 0);
}

void TfrmMainRML::lblTarvoskClick()
{
    if (about_)
        about_->ShowModal(true);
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
    const int n = logLineCount();
    lines.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const LRESULT length = SendMessageA(lstChanges, LB_GETTEXTLEN, WPARAM(i), 0);
        std::string line(std::size_t(std::max<LRESULT>(length, 0)) + 1, '\0');
        SendMessageA(lstChanges, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line.data()));
        line.resize(std::size_t(std::max<LRESULT>(length, 0)));
        lines.push_back(std::move(line));
    }
    return lines;
}

void TfrmMainRML::addLogLine(const std::string& line)
{
    SendMessageA(lstChanges, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // Lines keep their full width: the horizontal scroll bar shows the rest.
    HDC dc = GetDC(lstChanges);
    HGDIOBJ old = SelectObject(dc, logFont_);
    SIZE extent{};
    GetTextExtentPoint32A(dc, line.c_str(), int(line.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(lstChanges, dc);
    if (extent.cx + px(8) > logExtent_) {
        logExtent_ = extent.cx + px(8);
        SendMessageA(lstChanges, LB_SETHORIZONTALEXTENT, WPARAM(logExtent_), 0);
    }
}

void TfrmMainRML::clearLog()
{
    SendMessageA(lstChanges, LB_RESETCONTENT, 0, 0);
    logExtent_ = 0;
    SendMessageA(lstChanges, LB_SETHORIZONTALEXTENT, 0, 0);
}

int TfrmMainRML::logLineCount() const
{
    return int(SendMessageA(lstChanges, LB_GETCOUNT, 0, 0));
}

void TfrmMainRML::setCurrentLogLine(int index)
{
    // Moves the focus mark and scrolls it into view; the selection stays.
    SendMessageA(lstChanges, LB_SETCARETINDEX, WPARAM(index), FALSE);
}

std::string TfrmMainRML::statusText() const
{
    return statusText_;
}

void TfrmMainRML::setStatusText(const std::string& text)
{
    statusText_ = text;
    SendMessageA(barStatus, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(statusText_.c_str()));
}

void TfrmMainRML::setControlEnabled(zrml::RunControl control, bool enabled)
{
    switch (control) {
    case zrml::RunControl::Exit:
        EnableMenuItem(mnuMain, IDM_EXIT, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
        break;
    case zrml::RunControl::Open:
        EnableWindow(btnOpen, enabled);
        break;
    case zrml::RunControl::Clear:
        EnableWindow(btnClear, enabled);
        break;
    case zrml::RunControl::Save:
        EnableWindow(btnSave, enabled);
        break;
    }
}

void TfrmMainRML::setBusyCursor(bool busy)
{
    win32ui::setBusyCursor(busy);
}

void TfrmMainRML::clearModItems()
{
    if (reqMods_)
        reqMods_->clearItems();
}

void TfrmMainRML::addModItem(const std::string& name)
{
    if (reqMods_)
        reqMods_->addItem(name);
}

int TfrmMainRML::modItemCount() const
{
    return reqMods_ ? reqMods_->count() : 0;
}

bool TfrmMainRML::modItemChecked(int index) const
{
    return reqMods_ && reqMods_->checked(index);
}

int TfrmMainRML::showModDialog()
{
    return reqMods_ ? reqMods_->showModal() : int(zrml::mrCancel);
}

void TfrmMainRML::showMessage(const std::string& text)
{
    MessageBoxes::showMessage(Handle, text);
}

void TfrmMainRML::showErrorBox(const std::string& text)
{
    MessageBoxes::showError(Handle, text);
}

std::string TfrmMainRML::exeFileName() const
{
    return about_ ? about_->GetExeFileName() : std::string();
}

std::string TfrmMainRML::versionText() const
{
    return about_ ? windowText(about_->lblVersion) : std::string();
}

std::string TfrmMainRML::userAtComputer() const
{
    return about_ ? about_->GetUserAtComputer() : std::string();
}

void TfrmMainRML::command(int id, int code, HWND control)
{
    if (control) {
        // Controls: the speed buttons and the credit label.
        if (id == IDC_LBLTARVOSK && code == STN_CLICKED) {
            lblTarvoskClick();
            return;
        }
        if (code != BN_CLICKED || !clickAllowed(control))
            return;
        switch (id) {
        case IDC_BTNOPEN:
            btnOpenClick();
            break;
        case IDC_BTNSAVE:
            btnSaveClick();
            break;
        case IDC_BTNCLEAR:
            btnClearClick();
            break;
        default:
            break;
        }
        return;
    }
    // Menu items: a disabled one does not run its handler.
    if (!menuItemEnabled(UINT(id)))
        return;
    switch (id) {
    case IDM_OPEN:
        mnuOpenClick();
        break;
    case IDM_SAVELOG:
        mnuSaveLogClick();
        break;
    case IDM_CLEAR:
        mnuClearClick();
        break;
    case IDM_INSTRUCTIONS:
        mnuInstructionsClick();
        break;
    case IDM_ABOUT:
        mnuAboutClick();
        break;
    case IDM_INFO:
        mnuInfoClick();
        break;
    case IDM_EXIT:
        mnuExitClick();
        break;
    default:
        break;
    }
}

void TfrmMainRML::layoutControls()
{
    if (!barStatus)
        return;
    SendMessageA(barStatus, WM_SIZE, 0, 0);
    RECT c, bar;
    GetClientRect(Handle, &c);
    GetWindowRect(barStatus, &bar);
    const int w = c.right, h = c.bottom - (bar.bottom - bar.top);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(btnClear, nullptr, w - px(4) - px(25), px(4), 0, 0, flags | SWP_NOSIZE);
    SetWindowPos(btnSave, nullptr, w - px(4) - 2 * px(25) - px(2), px(4), 0, 0, flags | SWP_NOSIZE);
    SetWindowPos(btnOpen, nullptr, w - px(4) - 3 * px(25) - px(4), px(4), 0, 0, flags | SWP_NOSIZE);
    const int panel = px(kPanelHeight);
    SetWindowPos(lstChanges, nullptr, px(4), px(33), std::max(0, w - px(8)),
                 std::max(0, h - px(33) - px(4) - panel), flags);
    SetWindowPos(pnlSpecialControls, nullptr, 0, h - panel, w, panel, flags);
    SetWindowPos(lblTarvosk, nullptr, px(8), panel - px(8) - px(18), std::max(0, w - px(16)), px(18), flags);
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
    case WM_DRAWITEM:
        drawSpeedButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_SIZE:
        layoutControls();
        return 0;
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {px(kMinOuterWidth), px(kMinOuterHeight)};
        return 0;
    case WM_SHOWWINDOW: {
        const LRESULT result = Window::handleMessage(message, wParam, lParam);
        if (wParam && !shownOnce_) {
            shownOnce_ = true;
            FormShow();
        }
        return result;
    }
    case WM_SETCURSOR: {
        const HWND over = reinterpret_cast<HWND>(wParam);
        if (LOWORD(lParam) == HTCLIENT && (over == lstChanges || over == lblTarvosk)) {
            SetCursor(over == lstChanges ? dragCursor_ : LoadCursorA(nullptr, IDC_HELP));
            return TRUE;
        }
        break;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(lstChanges);
        return 0;
    case WM_CLOSE:
        // The Exit item, the close box and Alt+F4 all arrive here.
        if (!closed_) {
            closed_ = true;
            FormClose();
        }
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
