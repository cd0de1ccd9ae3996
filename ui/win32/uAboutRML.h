#pragma once
// The About window in plain Win32: what the program's version resource says,
// beside a picture. Its labels, filled once when it is created, are the
// program's only source of version texts; it also makes the texts of the
// program-info and version-information messages.
#include <windows.h>

#include <string>

#include "desktop/HelpText.h"
#include "platform/FileTimes.h"
#include "ui/win32/WinSupport.h"

namespace zrml::win32ui {

class TfrmAbout : public Window, public desktop::ProgramFacts {
public:
    // exeFileName: the executable whose version resource and date are shown
    // (the program passes its own), in the system code page.
    explicit TfrmAbout(const std::string& exeFileName, HWND owner = nullptr);
    ~TfrmAbout() override;

    HWND Panel1 = nullptr;
    HWND Button1 = nullptr;
    HWND lblProductname = nullptr;
    HWND lblVersion = nullptr;
    HWND lblFilename = nullptr;
    HWND lblDescription = nullptr;
    HWND lblDate = nullptr;
    HWND lblCopyright = nullptr;
    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND Label3 = nullptr;
    HWND Label4 = nullptr;
    HWND lblAuthor = nullptr;
    HWND lblComment = nullptr;
    HWND Img_Quend = nullptr;

    // 8-bit texts in the system's code page.
    std::string GetExeFileName() const; // without folder, with extension
    // The executable's last-write time as the user's short date and long time.
    std::string ExeDateText() const;

    // ProgramFacts, for the main window's presenter
    std::string exeFileName() const override { return GetExeFileName(); }
    std::string exeDateText() const override { return ExeDateText(); }
    std::string labelText(desktop::AboutLabel label) const override;
    void Button1Click();

protected:
    void FormCreate();
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void beforeModalShow() override;

private:
    void createControls();
    HWND label(desktop::AboutLabelId id) const;

    std::string FExeFileName;
    HBRUSH black_ = nullptr;
    HBITMAP picture_ = nullptr;
    HWND owner_ = nullptr;
};

// A local date and time as the user's short date, a blank and the user's long
// time; only the date when the time is exactly midnight.
std::string dateTimeText(const zrml::platform::LocalDateTime& t);

// The About window of the running program.
extern TfrmAbout* frmAbout;

} // namespace zrml::win32ui
