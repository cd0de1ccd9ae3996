#pragma once
// The main window in plain Win32: the activity log, the status line, the
// menu and speed buttons. It shows what its presenter (desktop/MainPresenter)
// says and hands it every event: the intakes, the keys, the closing.
#include <windows.h>

#include <string>
#include <vector>

#include "desktop/MainPresenter.h"
#include "desktop/MainView.h"
#include "platform/win32/UniqueHandle.h"
#include "ui/win32/WinSupport.h"

namespace zrml::win32ui {

class TfrmAbout;
class TfrmInstructions;
class TfrmReqMods;

// The modifier keys held with a key, as the key handler sees them.
struct TShiftState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};
// The modifier keys held now, from the thread's keyboard state.
TShiftState currentShiftState();

class TfrmMainRML : public Window, public desktop::MainView {
public:
    TfrmMainRML();
    ~TfrmMainRML() override;

    desktop::MainPresenter& presenter() { return presenter_; }
    zrml::RunState& state() { return presenter_.state(); }
    // The windows it shows; their model and facts go to the presenter.
    void setReqModsDialog(TfrmReqMods* dialog) { reqMods_ = dialog; }
    // The About window answers Ctrl+Alt+V.
    void setAboutWindow(TfrmAbout* about) { about_ = about; }
    void setInstructionsWindow(TfrmInstructions* instructions) { instructions_ = instructions; }
    // Whether the destruction of the window ends the message loop (the program's does).
    void setQuitOnDestroy(bool on) { quitOnDestroy_ = on; }

    // Controls, named as designed.
    HWND btnOpen = nullptr;
    HWND btnSave = nullptr;
    HWND btnClear = nullptr;
    HWND lstChanges = nullptr;
    HWND barStatus = nullptr;
    HWND pnlSpecialControls = nullptr;
    HWND lblTarvosk = nullptr;
    HMENU mnuMain = nullptr;

    // Takes the drop's names to the presenter; the drop is released after
    // the run it starts.
    void WMDropFiles(HDROP drop);
    // The hint shown beside the highlighted menu item; empty when none.
    std::string menuHint() const { return menuHint_; }
    // Whether a menu command would run now (the hidden Info item always can).
    bool menuItemEnabled(UINT id) const;
    // The status line as shown.
    std::string statusText() const { return statusText_; }

    // MainView
    void addLogLine(const std::string& line) override;
    void clearLog() override;
    int logLineCount() const override { return int(SendMessageA(lstChanges, LB_GETCOUNT, 0, 0)); }
    std::vector<std::string> logLines() const override;
    void setCurrentLogLine(int index) override
    { // Moves the focus mark and scrolls it into view; the selection stays.
        SendMessageA(lstChanges, LB_SETCARETINDEX, WPARAM(index), FALSE);
    }
    void setStatusText(const std::string& text) override;
    void enableControl(zrml::RunControl control, bool enabled) override;
    void setBusyCursor(bool busy) override { win32ui::setBusyCursor(busy); }
    void setDropTarget(bool on) override { DragAcceptFiles(Handle, on); }
    void beep() override { MessageBeep(MB_OK); }
    void showMessage(const std::string& text) override;
    void showTable(const std::vector<desktop::MessageRow>& rows) override;
    void showErrorBox(const std::string& text) override;
    std::string chooseFile(const desktop::OpenRequest& request) override;
    int showReqModsDialog() override;
    void showAboutWindow() override;
    void showInstructionsWindow() override;
    void closeWindow() override { SendMessageA(Handle, WM_CLOSE, 0, 0); }
    desktop::OuterRect outerGeometry(desktop::GeometryOf window) const override;
    void placeWindow(desktop::GeometryOf window, const desktop::SavedGeometry& geometry) override;
    std::vector<desktop::OuterRect> workAreas() const override { return monitorWorkAreas(); }

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void command(int id, int code, HWND control);
    void layoutControls();
    // WM_MENUSELECT: shows the highlighted item's hint as a tip beside it.
    void menuSelected(UINT item, UINT flags, HMENU menu);

    desktop::MainPresenter presenter_{*this};
    TfrmReqMods* reqMods_ = nullptr;
    TfrmAbout* about_ = nullptr;
    TfrmInstructions* instructions_ = nullptr;
    std::string statusText_;
    HWND tips_ = nullptr;
    HWND menuTips_ = nullptr;
    std::string menuHint_;
    // Freed after the window is gone.
    platform::UniqueGdiObject<HFONT> logFont_;
    platform::UniqueCursor dragCursor_;
    int logExtent_ = 0;
    bool quitOnDestroy_ = false;
};

// The one main window of the program (tests make their own).
extern TfrmMainRML* frmMainRML;

// Appends an 8-bit text as the new last line of the main window's log.
void AddLogLine(const std::string& text);

} // namespace zrml::win32ui
