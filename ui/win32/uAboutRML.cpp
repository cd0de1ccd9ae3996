#include "ui/win32/uAboutRML.h"

#include <algorithm>
#include <exception>

#include "core/RunHost.h"
#include "desktop/HelpText.h"
#include "desktop/WindowDesign.h"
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

HWND makeLabel(HWND parent, const char* text, const desktop::OuterRect& r, DWORD style = SS_LEFT)
{
    return createControl(parent, "STATIC", text, style | SS_NOPREFIX, -1, r.left, r.top, r.width, r.height);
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
    const int width = px(desktop::kAboutClientWidth), height = px(desktop::kAboutClientHeight);
    const SIZE outer = outerSizeForClient(kStyle, kExStyle, false, width, height);
    create("TfrmAbout", kExStyle, kStyle, "About", CW_USEDEFAULT, CW_USEDEFAULT, outer.cx, outer.cy, owner_,
           nullptr);
    setClientSize(Handle, width, height);

    // The values start after the widest caption in the font as the system draws it.
    int captions = 0;
    for (const char* caption : desktop::kAboutCaptions)
        captions = std::max(captions, textWidth(Handle, caption, classicFont()));
    const desktop::AboutLayout layout = desktop::aboutLayout(captions, px);
    const desktop::OuterRect& p = layout.panel;
    Panel1 = createPanel(Handle, -1, kPanelColour, p.left, p.top, p.width, p.height);
    const desktop::OuterRect& b = layout.button;
    Button1 = createControl(Handle, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, b.left, b.top,
                            b.width, b.height);

    HWND* labels[] = {&lblProductname, &lblVersion, &lblFilename, &lblDescription, &lblDate,   &lblCopyright,
                      &Label1,         &Label2,     &Label3,      &Label4,         &lblAuthor, &lblComment};
    for (const desktop::AboutLabelSpec& design : layout.labels)
        *labels[int(design.id)] = makeLabel(design.onPanel ? Panel1 : Handle, design.designText, design.rect,
                                            design.rightAligned ? SS_RIGHT : SS_LEFT);

    Img_Quend = makeLabel(Panel1, "", layout.picture, SS_BITMAP | SS_CENTERIMAGE);
    picture_ = makeJetPicture();
    SendMessageA(Img_Quend, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_));
}

void TfrmAbout::FormCreate()
{
    SetWindowTextA(Handle, desktop::aboutTitle(ExtractFileName(exePath())).c_str());
    desktop::fillAboutLabels(
        platform::fromAnsi(FExeFileName), platform::fromAnsi(GetExeFileName()),
        platform::fromAnsi(ExeDateText()),
        [this](desktop::AboutLabelId id, const std::u16string& text) { setText(label(id), text); });
}

HWND TfrmAbout::label(desktop::AboutLabelId id) const
{
    const HWND labels[] = {lblProductname, lblVersion, lblFilename, lblDescription, lblDate,   lblCopyright,
                           Label1,         Label2,     Label3,      Label4,         lblAuthor, lblComment};
    return labels[int(id)];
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

std::string TfrmAbout::labelText(desktop::AboutLabel label) const
{
    const HWND labels[] = {lblProductname, lblDescription, lblVersion, lblCopyright, lblComment, lblAuthor};
    return windowText(labels[int(label)]);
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
