#include "ui/win32/uInstrRML.h"

#include <algorithm>
#include <exception>

#include "desktop/HelpText.h"
#include "settings/IniFile.h"
#include "settings/SettingsLocation.h"
#include "ui/win32/Dialogs.h"
#include "ui/win32/resource.h"

namespace zrml::win32ui {

TfrmInstructions* frmInstructions = nullptr;

namespace {

const char* const kSection = "INSTR";
// The title bar carries the system menu and the close box only.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;

} // namespace

TfrmInstructions::TfrmInstructions(std::string settingsFile, HWND owner)
    : settingsFile_(std::move(settingsFile))
{
    const SIZE outer = outerSizeForClient(kStyle, 0, false, px(kDesignClientWidth), px(kDesignClientHeight));
    create("TfrmInstructions", 0, kStyle, "Instructions", kDesignLeft, kDesignTop, outer.cx, outer.cy, owner,
           nullptr);
    setClientSize(Handle, px(kDesignClientWidth), px(kDesignClientHeight));
    // Read-only, a vertical scroll bar only, and word wrap (no horizontal scrolling).
    lstInstructions = createControl(
        Handle, "EDIT", "", WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, IDC_LSTINSTRUCTIONS,
        px(8), px(8), px(kDesignClientWidth - 16), px(kDesignClientHeight - 16), WS_EX_CLIENTEDGE);
    font_ = makeFont("Calibri", 13, VARIABLE_PITCH | FF_SWISS);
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

void TfrmInstructions::FormShow()
{
    const TIniFile ini(settingsFile_);
    readGeometry(ini, kSection, Handle);
}

void TfrmInstructions::FormClose()
{
    TIniFile ini(settingsFile_);
    writeGeometry(ini, kSection, Handle);
}

void TfrmInstructions::beforeModalShow()
{
    FormShow();
}

LRESULT TfrmInstructions::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        const int w = LOWORD(lParam), h = HIWORD(lParam);
        if (lstInstructions)
            SetWindowPos(lstInstructions, nullptr, px(8), px(8), std::max(0, w - px(16)),
                         std::max(0, h - px(16)), SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE: {
        // A settings file that cannot be written must not keep the window
        // open: it closes, and the user is told which file failed.
        std::string error;
        try {
            FormClose();
        } catch (const std::exception& e) {
            error = e.what();
        }
        ShowWindow(Handle, SW_HIDE);
        if (!error.empty() && firstWriteFailureOf(settingsFile_))
            MessageBoxes::showError(GetWindow(Handle, GW_OWNER), error);
        return 0;
    }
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
