#include "ui/win32/uInstrRML.h"

#include "desktop/HelpText.h"
#include "desktop/WindowDesign.h"
#include "ui/win32/Dialogs.h"
#include "ui/win32/resource.h"

namespace zrml::win32ui {

TfrmInstructions* frmInstructions = nullptr;

namespace {

// The title bar carries the system menu and the close box only.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;

} // namespace

TfrmInstructions::TfrmInstructions(std::string settingsFile, HWND owner)
    : presenter_(*this, std::move(settingsFile))
{
    using namespace desktop;
    const int width = px(kInstructionsDesignClientWidth), height = px(kInstructionsDesignClientHeight);
    const SIZE outer = outerSizeForClient(kStyle, 0, false, width, height);
    create("TfrmInstructions", 0, kStyle, kInstructionsTitle, kInstructionsDesignLeft, kInstructionsDesignTop,
           outer.cx, outer.cy, owner, nullptr);
    setClientSize(Handle, width, height);
    // Read-only, a vertical scroll bar only, and word wrap (no horizontal scrolling).
    const OuterRect box = instructionsBox(width, height, px);
    lstInstructions =
        createControl(Handle, "EDIT", "", WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                      IDC_LSTINSTRUCTIONS, box.left, box.top, box.width, box.height, WS_EX_CLIENTEDGE);
    font_ = makeFont(kInstructionsFont, kInstructionsFontPixels, VARIABLE_PITCH | FF_SWISS);
    setFont(lstInstructions, font_);
    FormCreate();
}

TfrmInstructions::~TfrmInstructions()
{
    if (Handle) {
        DestroyWindow(Handle);
        Handle = nullptr;
    }
    if (font_)
        DeleteObject(font_);
}

void TfrmInstructions::FormCreate()
{
    const auto& lines = desktop::instructionLines();
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    SetWindowTextA(lstInstructions, text.c_str());
    // The reader starts at the title.
    SendMessageA(lstInstructions, EM_SETSEL, 0, 0);
    SendMessageA(lstInstructions, EM_SCROLLCARET, 0, 0);
}

void TfrmInstructions::showErrorBox(const std::string& text)
{
    MessageBoxes::showError(GetWindow(Handle, GW_OWNER), text);
}

void TfrmInstructions::beforeModalShow()
{
    presenter_.FormShow();
}

LRESULT TfrmInstructions::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        const desktop::OuterRect box = desktop::instructionsBox(LOWORD(lParam), HIWORD(lParam), px);
        if (lstInstructions)
            SetWindowPos(lstInstructions, nullptr, box.left, box.top, box.width, box.height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE:
        presenter_.closeRequested();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(lstInstructions);
        return 0;
    default:
        break;
    }
    return Window::handleMessage(message, wParam, lParam);
}

} // namespace zrml::win32ui
