#include "ui/win32/uAboutRML.h"

#include <exception>

#include "core/RunHost.h"
#include "desktop/HelpText.h"
#include "platform/AnsiText.h"
#include "platform/UserInfo.h"
#include "text/Paths.h"
#include "ui/win32/Dialogs.h"
#include "ui/win32/Glyphs.h"
#include "verinfo/uAppVerInfo.h"

namespace zrml::win32ui {

TfrmAbout* frmAbout = nullptr;

namespace {

// A dialog border without any title-bar button: only OK closes the window.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
constexpr COLORREF kPanelColour = RGB(0x40, 0x40, 0x40);

void setText(HWND label, const std::u16string& text)
{
    SetWindowTextW(label, reinterpret_cast<const wchar_t*>(text.c_str()));
}

HWND makeLabel(HWND parent, const char* text, int left, int top, int width, int height, DWORD style = SS_LEFT)
{
    return createControl(parent, "STATIC", text, style | SS_NOPREFIX, -1, px(left), px(top), px(width),
                         px(height));
}

} // namespace

std::string dateTimeText(const zrml::platform::LocalDateTime& t)
{
    SYSTEMTIME st{};
    st.wYear = WORD(t.year);
    st.wMonth = WORD(t.month);
    st.wDay = WORD(t.day);
    st.wHour = WORD(t.hour);
    st.wMinute = WORD(t.minute);
    st.wSecond = WORD(t.second);
    char buffer[256];
    std::string text;
    if (GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer, sizeof buffer) > 0)
        text = buffer;
    if (t.hour != 0 || t.minute != 0 || t.second != 0) {
        if (GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, sizeof buffer) > 0)
            text += std::string(" ") + buffer;
    }
    return text;
}

TfrmAbout::TfrmAbout(const std::string& exeFileName, HWND owner) : FExeFileName(exeFileName), owner_(owner)
{
    createControls();
    // An error here is shown as any error of window creation is, and start-up goes on.
    try {
        FormCreate();
    } catch (const std::exception& e) {
        showException(e.what());
    }
}

TfrmAbout::~TfrmAbout()
{
    if (Handle) {
        DestroyWindow(Handle);
        Handle = nullptr;
    }
    if (picture_)
        DeleteObject(picture_);
    if (black_)
        DeleteObject(black_);
}

void TfrmAbout::createControls()
{
    black_ = CreateSolidBrush(RGB(0, 0, 0));
    const SIZE outer = outerSizeForClient(kStyle, kExStyle, false, px(kClientWidth), px(kClientHeight));
    create("TfrmAbout", kExStyle, kStyle, "About", CW_USEDEFAULT, CW_USEDEFAULT, outer.cx, outer.cy, owner_,
           nullptr);
    setClientSize(Handle, px(kClientWidth), px(kClientHeight));

    Panel1 = createPanel(Handle, -1, kPanelColour, px(8), px(8), px(473), px(262));
    Button1 = createControl(Handle, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, px(406), px(303),
                            px(75), px(25));

    const int col = 172, value = 240, width = 290;
    lblProductname = makeLabel(Panel1, "lblProductname", col, 14, width, 16);
    lblVersion = makeLabel(Panel1, "lblVersion", value, 60, width - 68, 14);
    lblFilename = makeLabel(Panel1, "lblFilename", value, 42, width - 68, 14);
    lblDescription = makeLabel(Panel1, "lblDescription", col, 124, width, 44);
    lblDate = makeLabel(Panel1, "lblDate", value, 78, width - 68, 14);
    lblCopyright = makeLabel(Handle, "lblCopyright", 8, 278, 473, 16, SS_RIGHT);
    Label1 = makeLabel(Panel1, "Executable:", col, 42, 66, 14);
    Label2 = makeLabel(Panel1, "Version:", col, 60, 66, 14);
    Label3 = makeLabel(Panel1, "Date/Time:", col, 78, 66, 14);
    Label4 = makeLabel(Panel1, "Author:", col, 96, 66, 14);
    lblAuthor = makeLabel(Panel1, "lblAuthor", value, 96, width - 68, 14);
    lblComment = makeLabel(Panel1, "lblComment", col, 176, width, 44);

    Img_Quend = makeLabel(Panel1, "", 12, 34, 149, 193, SS_BITMAP | SS_CENTERIMAGE);
    picture_ = makeJetPicture();
    SendMessageA(Img_Quend, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_));
}

void TfrmAbout::FormCreate()
{
    SetWindowTextA(Handle, ("About " + applicationTitle()).c_str());
    const TAppVerInfo info(platform::fromAnsi(FExeFileName));
    const std::u16string translation = info.GetTranslation();
    setText(lblProductname, info.GetProductName(translation));
    SetWindowTextA(lblFilename, GetExeFileName().c_str());
    SetWindowTextA(lblDate, ExeDateText().c_str());
    setText(lblVersion, info.GetFileVersion(translation));
    setText(lblDescription, info.GetFileDescription(translation));
    setText(lblComment, info.GetComments(translation));
    setText(lblCopyright, info.GetLegalCopyright(translation));
    setText(lblAuthor, info.GetAuthor(translation));
}

void TfrmAbout::Button1Click()
{
    setModalResult(zrml::mrCancel);
    ShowWindow(Handle, SW_HIDE);
}

void TfrmAbout::beforeModalShow()
{
    // Centred on the screen's work area at every showing.
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int w = outerWidth(Handle), h = outerHeight(Handle);
    SetWindowPos(Handle, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    SetFocus(Button1);
}

std::string TfrmAbout::GetExeFileName() const
{
    return ExtractFileName(FExeFileName);
}

std::string TfrmAbout::ExeDateText() const
{
    const auto age = platform::fileAgeDos(FExeFileName);
    return age ? dateTimeText(*age) : std::string();
}

std::string TfrmAbout::upperExeFileName() const
{
    std::string upper = GetExeFileName();
    if (!upper.empty())
        CharUpperBuffA(upper.data(), DWORD(upper.size()));
    return upper;
}

std::string TfrmAbout::labelText(desktop::AboutLabel label) const
{
    const HWND labels[] = {lblProductname, lblDescription, lblVersion, lblCopyright, lblComment, lblAuthor};
    return windowText(labels[int(label)]);
}

std::string TfrmAbout::programInfoMessage() const
{
    return desktop::programInfoMessage(*this);
}

std::string TfrmAbout::versionInfoMessage() const
{
    return desktop::versionInfoMessage(*this);
}

void TfrmAbout::ShowProgramInfo()
{
    MessageBoxes::showMessage(GetActiveWindow(), programInfoMessage());
}

void TfrmAbout::ShowVersionInfo()
{
    // MessageBoxA breaks the lines at each carriage return and expands the tabs.
    MessageBoxes::showMessage(GetActiveWindow(), versionInfoMessage());
}

LRESULT TfrmAbout::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(Handle, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, black_);
        return 1;
    }
    case WM_CTLCOLORSTATIC: {
        // White text on the panel's grey, or on the window's black below it.
        HDC dc = reinterpret_cast<HDC>(wParam);
        HWND label = reinterpret_cast<HWND>(lParam);
        const bool onPanel = GetParent(label) == Panel1;
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkColor(dc, onPanel ? kPanelColour : RGB(0, 0, 0));
        return reinterpret_cast<LRESULT>(onPanel ? panelBrush(Panel1) : black_);
    }
    case WM_COMMAND:
        // Escape (IDCANCEL) leaves the window open: only OK closes it.
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED)
            Button1Click();
        return 0;
    case WM_CLOSE:
        Button1Click();
        return 0;
    default:
        break;
    }
    return Window::handleMessage(message, wParam, lParam);
}

} // namespace zrml::win32ui
