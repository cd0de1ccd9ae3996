/*
 * Turns a standard owner-drawn BUTTON into a picture button and paints it. Creation hangs the look
 * on the window itself as named properties and puts a subclass procedure in front of the button's
 * own; that procedure hands the focus back and records whether the mouse is over the button. When
 * the parent passes on WM_DRAWITEM, the drawing code reads those properties again, so no separate
 * table of buttons is kept.
 */
#include "ui/win32/SpeedButton.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "ui/win32/WinSupport.h"

namespace zrml::win32ui {

namespace {

const char* const kGlyph = "zrml.speed.glyph";
const char* const kFlat = "zrml.speed.flat";
const char* const kHot = "zrml.speed.hot";
constexpr UINT_PTR kSubclassId = 0x5A52;

LRESULT CALLBACK speedButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_SETFOCUS:
        // The focus goes straight back where it came from.
        if (HWND previous = reinterpret_cast<HWND>(wParam); previous && IsWindow(previous))
            SetFocus(previous);
        return 0;
    case WM_MOUSEMOVE:
        // The mark doubles as a latch: tracking ends with one WM_MOUSELEAVE, so it is requested
        // once per visit and again after the mark is gone.
        if (!GetPropA(hwnd, kHot)) {
            SetPropA(hwnd, kHot, HANDLE(1));
            TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&tme);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        break;
    case WM_MOUSELEAVE:
        RemovePropA(hwnd, kHot);
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    // Window properties have to be removed before the window is gone; the message still travels
    // down the chain afterwards.
    case WM_NCDESTROY:
        RemovePropA(hwnd, kGlyph);
        RemovePropA(hwnd, kFlat);
        RemovePropA(hwnd, kHot);
        RemoveWindowSubclass(hwnd, speedButtonProc, kSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

} // namespace

HWND createSpeedButton(HWND parent, int id, const char* caption, Glyph glyph, bool flat, int left, int top,
                       int width, int height)
{
    HWND b = createControl(parent, "BUTTON", caption, BS_OWNERDRAW, id, left, top, width, height);
    // An absent property reads as null, so the enumerator is stored plus one: Glyph::Open, which
    // is 0, is kept as 1.
    SetPropA(b, kGlyph, HANDLE(INT_PTR(glyph) + 1));
    if (flat)
        SetPropA(b, kFlat, HANDLE(1));
    SetWindowSubclass(b, speedButtonProc, kSubclassId, 0);
    return b;
}

SpeedButtonLayout speedButtonLayout(const RECT& r, int glyphSize, int captionWidth, bool pressed)
{
    const int shift = pressed ? 1 : 0;
    // The raised edge takes two pixels each side; one more stays free.
    const int inner = r.right - px(3);
    const int needed = glyphSize + px(7) + captionWidth;
    int glyphLeft = r.left + px(7);
    // At 96 dpi, a button from 0 to 75 has inner 72. With a glyph of 16 and a caption of 44,
    // needed is 67; 7 + 67 passes 72, so the glyph moves to 5 and the text runs from 28 to 72.
    // Pressed, the shift is reserved first: 4, then 5 again.
    if (glyphLeft + needed + shift > inner)
        glyphLeft = std::max<int>(r.left + px(3), inner - needed - shift);
    glyphLeft += shift;
    const int textLeft = glyphLeft + glyphSize + px(7);
    return {glyphLeft,
            {textLeft, r.top + shift, std::max<int>(textLeft + captionWidth, inner), r.bottom + shift}};
}

int captionWidth(HWND button)
{
    return textWidth(button);
}

bool drawSpeedButton(const DRAWITEMSTRUCT& item)
{
    if (item.CtlType != ODT_BUTTON || !GetPropA(item.hwndItem, kGlyph))
        return false;
    const Glyph glyph = Glyph(INT_PTR(GetPropA(item.hwndItem, kGlyph)) - 1);
    const bool flat = GetPropA(item.hwndItem, kFlat) != nullptr;
    const bool hot = GetPropA(item.hwndItem, kHot) != nullptr;
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool enabled = !(item.itemState & ODS_DISABLED);
    HDC dc = item.hDC;
    RECT r = item.rcItem;

    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // Pressed wins over hot, and a flat button that is disabled shows no edge under the mouse.
    if (pressed)
        DrawEdge(dc, &r, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
    else if (!flat)
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    else if (hot && enabled)
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);

    const int shift = pressed ? 1 : 0;
    const int size = px(glyphSize(glyph));
    const std::string caption = windowText(item.hwndItem);
    const int top = r.top + (r.bottom - r.top - size) / 2 + shift;
    if (caption.empty()) {
        drawGlyph(dc, glyph, r.left + (r.right - r.left - size) / 2 + shift, top, enabled);
        return true;
    }
    SpeedButtonLayout layout = speedButtonLayout(r, size, captionWidth(item.hwndItem), pressed);
    drawGlyph(dc, glyph, layout.glyphLeft, top, enabled);
    // The same font that captionWidth measured with; another one would make the layout wrong.
    HGDIOBJ oldFont = SelectObject(dc, HFONT(SendMessageA(item.hwndItem, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextA(dc, caption.c_str(), int(caption.size()), &layout.text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOCLIP);
    SelectObject(dc, oldFont);
    return true;
}

bool clickAllowed(HWND button)
{
    return button && IsWindowEnabled(button);
}

} // namespace zrml::win32ui
