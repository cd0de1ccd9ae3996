#include "ui/win32/uReqModList.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "core/RunHost.h"
#include "ui/win32/SpeedButton.h"
#include "ui/win32/resource.h"

namespace zrml::win32ui {

TfrmReqMods* frmReqMods = nullptr;

namespace {

// A title bar without any button: no system menu, close, minimise or maximise box.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
constexpr UINT_PTR kCheckListSubclass = 0x5A53;

} // namespace

TfrmReqMods::TfrmReqMods(HWND owner)
{
    const SIZE outer =
        outerSizeForClient(kStyle, kExStyle, false, px(kDesignClientWidth), px(kDesignClientHeight));
    create("TfrmReqMods", kExStyle, kStyle, "RML Configuration", kDesignLeft, kDesignTop, outer.cx, outer.cy,
           owner, nullptr);
    setClientSize(Handle, px(kDesignClientWidth), px(kDesignClientHeight));
    tips_ = createToolTips(Handle);

    lblTitle = createControl(Handle, "STATIC", "Active entries in the Required Modules List (RML)", SS_LEFT,
                             IDC_LBLTITLE, px(16), px(16), px(300), px(14));
    chkReqMods = createControl(Handle, "LISTBOX", "",
                               WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY |
                                   LBS_NOINTEGRALHEIGHT,
                               IDC_CHKREQMODS, px(16), px(32), px(298), px(155), WS_EX_CLIENTEDGE);
    SetWindowSubclass(chkReqMods, checkListProc, kCheckListSubclass, reinterpret_cast<DWORD_PTR>(this));

    btnSelectAll = createSpeedButton(Handle, IDC_BTNSELECTALL, "Select All", Glyph::SelectAll, false, px(16),
                                     px(194), px(105), px(25));
    btnUnselectAll = createSpeedButton(Handle, IDC_BTNUNSELECTALL, "Unselect All", Glyph::UnselectAll, false,
                                       px(208), px(194), px(105), px(25));
    btnRemoveSelected = createSpeedButton(Handle, IDC_BTNREMOVESELECTED, "Remove Selected", Glyph::Remove,
                                          false, px(16), px(242), px(129), px(33));
    btnDoNotChange = createSpeedButton(Handle, IDC_BTNDONOTCHANGE, "Do Not Change", Glyph::Keep, false,
                                       px(184), px(242), px(129), px(33));
    addToolTip(tips_, btnSelectAll, "Select all RML entries");
    addToolTip(tips_, btnUnselectAll, "Unselect all RML entries");
    addToolTip(tips_, btnRemoveSelected, "Remove the selected entries from the RML");
    addToolTip(tips_, btnDoNotChange, "Do not make changes to the RML");
    EnableWindow(btnRemoveSelected, FALSE);
    model_.changed = [this](bool entriesChanged) { showModel(entriesChanged); };
    layoutControls();
}

void TfrmReqMods::showModel(bool entriesChanged)
{
    if (entriesChanged) {
        SendMessageA(chkReqMods, LB_RESETCONTENT, 0, 0);
        for (const auto& entry : model_.entries())
            SendMessageA(chkReqMods, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name.c_str()));
    }
    // The ticks are drawn from the model.
    InvalidateRect(chkReqMods, nullptr, FALSE);
    EnableWindow(btnRemoveSelected, model_.removeEnabled());
}

std::string TfrmReqMods::itemText(int index) const
{
    return listBoxText(chkReqMods, index);
}

int TfrmReqMods::showModal()
{
    return ShowModal(false);
}

void TfrmReqMods::beforeModalShow()
{
    SetFocus(chkReqMods);
}

int TfrmReqMods::checkBoxWidth() const
{
    return px(13) + px(4);
}

POINT TfrmReqMods::checkBoxCentre(int index) const
{
    RECT r{};
    SendMessageA(chkReqMods, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    return {r.left + px(2) + px(13) / 2, (r.top + r.bottom) / 2};
}

void TfrmReqMods::drawItem(const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    if (int(item.itemID) < 0) {
        if (item.itemState & ODS_FOCUS)
            DrawFocusRect(dc, &r);
        return;
    }
    const int box = px(13);
    RECT check{r.left + px(2), r.top + (r.bottom - r.top - box) / 2, 0, 0};
    check.right = check.left + box;
    check.bottom = check.top + box;
    DrawFrameControl(dc, &check, DFC_BUTTON,
                     DFCS_BUTTONCHECK |
                         static_cast<UINT>(model_.checked(static_cast<int>(item.itemID)) ? DFCS_CHECKED : 0));

    RECT text{r.left + checkBoxWidth(), r.top, r.right, r.bottom};
    const bool selected = item.itemState & ODS_SELECTED;
    FillRect(dc, &text, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const std::string name = itemText(int(item.itemID));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, classicFont());
    RECT inner = text;
    inner.left += px(2);
    DrawTextA(dc, name.c_str(), int(name.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    SelectObject(dc, old);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(dc, &text);
}

LRESULT CALLBACK TfrmReqMods::checkListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR data)
{
    auto* self = reinterpret_cast<TfrmReqMods*>(data);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        // A click on an item's check box toggles it; a click on the name selects only.
        const LRESULT hit = SendMessageA(hwnd, LB_ITEMFROMPOINT, 0, lParam);
        if (HIWORD(hit) == 0) {
            const int index = LOWORD(hit);
            RECT r{};
            SendMessageA(hwnd, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
            if (GET_X_LPARAM(lParam) - r.left < self->checkBoxWidth())
                self->model_.toggle(index);
        }
        return result;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        runGuarded([&] { self->chkReqModsMouseUp(); });
        return result;
    }
    case WM_CHAR:
        // The space bar toggles the focused item and leaves the button alone.
        if (wParam == VK_SPACE) {
            self->model_.toggle(int(SendMessageA(hwnd, LB_GETCURSEL, 0, 0)));
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, checkListProc, kCheckListSubclass);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void TfrmReqMods::layoutControls()
{
    // Distances to the right and bottom edges as designed for the 335 x 292 client area.
    RECT c;
    GetClientRect(Handle, &c);
    const int w = c.right, h = c.bottom;
    SetWindowPos(chkReqMods, nullptr, px(16), px(32), std::max(0, w - px(37)), std::max(0, h - px(137)),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(btnSelectAll, nullptr, px(16), h - px(98), 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(btnUnselectAll, nullptr, w - px(127), h - px(98), 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(btnRemoveSelected, nullptr, px(16), h - px(50), 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(btnDoNotChange, nullptr, w - px(151), h - px(50), 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    InvalidateRect(Handle, nullptr, TRUE);
}

LRESULT TfrmReqMods::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {px(kMinOuterWidth), px(kMinOuterHeight)};
        return 0;
    case WM_SIZE:
        if (btnDoNotChange)
            layoutControls();
        return 0;
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (m->CtlType == ODT_LISTBOX) {
            HDC dc = GetDC(Handle);
            HGDIOBJ old = SelectObject(dc, classicFont());
            TEXTMETRICA tm{};
            GetTextMetricsA(dc, &tm);
            SelectObject(dc, old);
            ReleaseDC(Handle, dc);
            m->itemHeight = UINT(std::max<LONG>(px(16), tm.tmHeight + px(3)));
            return TRUE;
        }
        break;
    }
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.CtlType == ODT_LISTBOX)
            drawItem(item);
        else
            drawSpeedButton(item);
        return TRUE;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && clickAllowed(reinterpret_cast<HWND>(lParam))) {
            switch (LOWORD(wParam)) {
            case IDC_BTNSELECTALL:
                btnSelectAllClick();
                break;
            case IDC_BTNUNSELECTALL:
                btnUnselectAllClick();
                break;
            case IDC_BTNREMOVESELECTED:
                btnRemoveSelectedClick();
                break;
            case IDC_BTNDONOTCHANGE:
                btnDoNotChangeClick();
                break;
            default:
                break;
            }
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(chkReqMods);
        return 0;
    case WM_CLOSE:
        // Closed by other means than its buttons (Alt+F4): result 0.
        ShowWindow(Handle, SW_HIDE);
        return 0;
    default:
        break;
    }
    return Window::handleMessage(message, wParam, lParam);
}

} // namespace zrml::win32ui
