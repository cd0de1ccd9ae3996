/*
 * Builds the dialog as a window with an owner-drawn list box and four speed buttons, and turns
 * mouse and key input into calls on model_. The ticks live in the model alone: a click or the
 * space bar goes to model_.toggle, and the model's changed callback leads back to showModel, which
 * refreshes the list and the remove button. Drawing reads the ticks from the model again, so the
 * list box holds only the names. Positions come from reqModsLayout, both at construction and after
 * a change of size.
 */
#include "ui/win32/uReqModList.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "core/RunHost.h"
#include "desktop/WindowDesign.h"
#include "ui/win32/SpeedButton.h"
#include "ui/win32/resource.h"

namespace zrml::win32ui {

TfrmReqMods* frmReqMods = nullptr;

namespace {

// A title bar without any button: no system menu, close, minimise or maximise box.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
// The subclass is identified by this number together with checkListProc, so installing and
// removing it must use the same value.
constexpr UINT_PTR kCheckListSubclass = 0x5A53;

} // namespace

// The order matters: the window comes first as parent of the rest, and model_.changed is set only
// when the controls that showModel addresses exist.
TfrmReqMods::TfrmReqMods(HWND owner)
{
    using namespace desktop;
    const int width = px(kReqModsDesignClientWidth), height = px(kReqModsDesignClientHeight);
    // The design gives the size of the client area, so frame and caption are added here for these
    // very styles before the window is created.
    const SIZE outer = outerSizeForClient(kStyle, kExStyle, false, width, height);
    create("TfrmReqMods", kExStyle, kStyle, kReqModsTitle, kReqModsDesignLeft, kReqModsDesignTop, outer.cx,
           outer.cy, owner, nullptr);
    setClientSize(Handle, width, height);
    tips_ = createToolTips(Handle);

    const ReqModsLayout l = reqModsLayout(width, height, px);
    lblTitle = createControl(Handle, "STATIC", kReqModsHeading, SS_LEFT, IDC_LBLTITLE, l.title.left,
                             l.title.top, l.title.width, l.title.height);
    chkReqMods = createControl(
        Handle, "LISTBOX", "",
        WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
        IDC_CHKREQMODS, l.list.left, l.list.top, l.list.width, l.list.height, WS_EX_CLIENTEDGE);
    // The object's address travels as reference data, which is how the static checkListProc finds
    // its dialog.
    SetWindowSubclass(chkReqMods, checkListProc, kCheckListSubclass, reinterpret_cast<DWORD_PTR>(this));

    const auto button = [&](int id, const ButtonText& text, Glyph glyph, const OuterRect& r) {
        const HWND b =
            createSpeedButton(Handle, id, text.caption, glyph, false, r.left, r.top, r.width, r.height);
        addToolTip(tips_, b, text.hint);
        return b;
    };
    btnSelectAll = button(IDC_BTNSELECTALL, kSelectAllButton, Glyph::SelectAll, l.selectAll);
    btnUnselectAll = button(IDC_BTNUNSELECTALL, kUnselectAllButton, Glyph::UnselectAll, l.unselectAll);
    btnRemoveSelected = button(IDC_BTNREMOVESELECTED, kRemoveSelectedButton, Glyph::Remove, l.removeSelected);
    btnDoNotChange = button(IDC_BTNDONOTCHANGE, kDoNotChangeButton, Glyph::Keep, l.doNotChange);
    // Disabled at the start; from then on showModel sets it from the model's removeEnabled.
    EnableWindow(btnRemoveSelected, FALSE);
    model_.changed = [this](bool entriesChanged) { showModel(entriesChanged); };
    layoutControls();
}

// With entriesChanged false only the ticks are repainted, which keeps the selection and scroll
// position that a refill would lose. The refill adds names in the model's order and the list has
// no sorting style, so a row's index is also the entry's index in the model. The toggle and
// checked calls rely on that.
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

// The box is 13 units wide with 2 units before and 2 after it, 17 at a scale of 1. Drawing and the
// click test share this width, so what toggles matches what is seen.
int TfrmReqMods::checkBoxWidth() const
{
    return px(13) + px(4);
}

// Repeats the horizontal placing of drawItem: at a scale of 1, a row starting at 0 has its centre
// at 2 + 6 = 8. Change both together.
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
    // An empty list box still asks to be drawn when it has the focus, with item number -1; there
    // is no entry to look up then.
    if (int(item.itemID) < 0) {
        if (item.itemState & ODS_FOCUS)
            DrawFocusRect(dc, &r);
        return;
    }
    const int box = px(13);
    // Centres the box in the row: with a row 20 high and a box of 13, it starts 3 below the row's
    // top.
    RECT check{r.left + px(2), r.top + (r.bottom - r.top - box) / 2, 0, 0};
    check.right = check.left + box;
    check.bottom = check.top + box;
    DrawFrameControl(dc, &check, DFC_BUTTON,
                     DFCS_BUTTONCHECK |
                         static_cast<UINT>(model_.checked(static_cast<int>(item.itemID)) ? DFCS_CHECKED : 0));

    // The highlight starts after the check box, so a selected row keeps its box on the plain
    // window colour.
    RECT text{r.left + checkBoxWidth(), r.top, r.right, r.bottom};
    const bool selected = item.itemState & ODS_SELECTED;
    FillRect(dc, &text, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const std::string name = itemText(int(item.itemID));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, classicFont());
    RECT inner = text;
    inner.left += px(2);
    // DT_NOPREFIX shows an ampersand in a name as it is instead of underlining the next letter.
    DrawTextA(dc, name.c_str(), int(name.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    // The device context belongs to the list box, so its former font goes back in before
    // returning.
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
        // The list box acts first, so selection and focus have moved before the tick changes. The
        // second press of a quick pair arrives as a double click; handling it alike lets two quick
        // clicks toggle twice.
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        // A click on an item's check box toggles it; a click on the name selects only.
        const LRESULT hit = SendMessageA(hwnd, LB_ITEMFROMPOINT, 0, lParam);
        if (HIWORD(hit) == 0) {
            const int index = LOWORD(hit);
            RECT r{};
            SendMessageA(hwnd, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
            // Measured from the row's left edge: at a scale of 1, offsets 0 to 16 toggle and 17
            // onwards only selects.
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
            // The key ends here; passed on, the list box would use the space to search the names.
            return 0;
        }
        break;
    case WM_NCDESTROY:
        // This is the window's last message, so the subclass is taken off here, and the message
        // still goes on to the next procedure below.
        RemoveWindowSubclass(hwnd, checkListProc, kCheckListSubclass);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void TfrmReqMods::layoutControls()
{
    RECT c;
    GetClientRect(Handle, &c);
    const desktop::ReqModsLayout l = desktop::reqModsLayout(c.right, c.bottom, px);
    // The first pair names the type and the braces after it take it over. The heading is not among
    // them and keeps the place it got at creation.
    for (const auto& [control, r] : {std::pair{chkReqMods, l.list},
                                     {btnSelectAll, l.selectAll},
                                     {btnUnselectAll, l.unselectAll},
                                     {btnRemoveSelected, l.removeSelected},
                                     {btnDoNotChange, l.doNotChange}})
        SetWindowPos(control, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(Handle, nullptr, TRUE);
}

LRESULT TfrmReqMods::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {px(desktop::kReqModsMinOuterWidth),
                                                                 px(desktop::kReqModsMinOuterHeight)};
        return 0;
    case WM_SIZE:
        // Size messages can arrive while the constructor is still running. This button is created
        // last, so once its handle is set all the others are too.
        if (btnDoNotChange)
            layoutControls();
        return 0;
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // An owner-drawn list box with fixed rows asks for their height while it is being created,
        // before chkReqMods is assigned; the font is therefore measured on the dialog's own device
        // context.
        if (m->CtlType == ODT_LISTBOX) {
            HDC dc = GetDC(Handle);
            HGDIOBJ old = SelectObject(dc, classicFont());
            TEXTMETRICA tm{};
            GetTextMetricsA(dc, &tm);
            SelectObject(dc, old);
            ReleaseDC(Handle, dc);
            // The higher of the two wins: at a scale of 1, a font 13 high gives 16, one 16 high
            // gives 19.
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
    // Returning to the dialog puts the keyboard back on the list; the default handling would focus
    // the dialog window itself.
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(chkReqMods);
        return 0;
    case WM_CLOSE:
        // Closed by other means than its buttons (Alt+F4): result 0.
        ShowWindow(Handle, SW_HIDE);
        // The default answer to WM_CLOSE destroys the window; returning here keeps it for a later
        // show.
        return 0;
    default:
        break;
    }
    return Window::handleMessage(message, wParam, lParam);
}

} // namespace zrml::win32ui
