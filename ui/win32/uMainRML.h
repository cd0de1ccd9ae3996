#pragma once
// The main window in plain Win32: the activity log, the status line, the
// menu and speed buttons, the keyboard shortcuts, the two intakes (open
// dialog and dropped files), the settings it keeps, and the RunHost through
// which a processing run reaches the window.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/RunHost.h"
#include "core/RunState.h"
#include "ui/win32/WinSupport.h"

namespace zrml::platform {
class RegistryReader;
}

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

class TfrmMainRML : public Window, public zrml::RunHost {
public:
    TfrmMainRML();
    ~TfrmMainRML() override;

    zrml::RunState& state() { return state_; }
    const zrml::RunState& state() const { return state_; }
    void setReqModsDialog(TfrmReqMods* dialog) { reqMods_ = dialog; }
    // The About window gives the header's facts and answers the Help items.
    void setAboutWindow(TfrmAbout* about) { about_ = about; }
    void setInstructionsWindow(TfrmInstructions* instructions) { instructions_ = instructions; }

    // The settings file that FormCreate, FormShow and FormClose open.
    void setSettingsFile(std::string fileName) { settingsFile_ = std::move(fileName); }
    const std::string& settingsFile() const { return settingsFile_; }
    // The registry the 7-Zip search reads; by default the machine's.
    using RegistryOpener = std::function<std::unique_ptr<platform::RegistryReader>()>;
    void setRegistryOpener(RegistryOpener opener) { openRegistry_ = std::move(opener); }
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

    static constexpr int kDesignLeft = 229;
    static constexpr int kDesignTop = 107;
    static constexpr int kDesignClientWidth = 485;
    static constexpr int kDesignClientHeight = 414; // below the menu bar
    static constexpr int kMinOuterWidth = 501;
    static constexpr int kMinOuterHeight = 401;
    static constexpr const char* kDefaultLastPath = "D:\\";

    // Start-up: accepts drops, reads MAIN and PATH, searches for 7-Zip.
    void FormCreate();
    // First showing: applies MODS to the selection dialog.
    void FormShow();
    // Writes MAIN, MODS and PATH, then stops accepting drops. Every way of
    // closing the window ends here. Gives false when the file could not be written.
    bool FormClose();
    // Ctrl+Alt+A, Ctrl+Alt+I, Ctrl+Alt+V; Shift is not looked at. The key
    // goes on to the focused control afterwards.
    void FormKeyDown(WORD key, TShiftState shift);

    // The two intakes. A second archive while a run is active is refused
    // with a beep, before mizPath or FLastPath change.
    void btnOpenClick();
    void WMDropFiles(HDROP drop);
    void ProcessMission(const std::string& archivePath);
    bool CheckMods();

    void btnSaveClick();
    void btnClearClick();
    void mnuOpenClick() { btnOpenClick(); }
    void mnuSaveLogClick() { btnSaveClick(); }
    void mnuClearClick() { btnClearClick(); }
    void mnuInstructionsClick();
    void mnuAboutClick();
    void mnuInfoClick();
    void mnuExitClick();
    void lblTarvoskClick();

    // Whether a menu command would run now (the hidden Info item always can).
    bool menuItemEnabled(UINT id) const;
    std::vector<std::string> logLines() const;

    // RunHost
    void addLogLine(const std::string& line) override;
    void clearLog() override;
    int logLineCount() const override;
    void setCurrentLogLine(int index) override;
    std::string statusText() const override;
    void setStatusText(const std::string& text) override;
    void setControlEnabled(zrml::RunControl control, bool enabled) override;
    void setBusyCursor(bool busy) override;
    void clearModItems() override;
    void addModItem(const std::string& name) override;
    int modItemCount() const override;
    bool modItemChecked(int index) const override;
    int showModDialog() override;
    void showMessage(const std::string& text) override;
    void showErrorBox(const std::string& text) override;
    std::string exeFileName() const override;
    std::string versionText() const override;
    std::string userAtComputer() const override;

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void command(int id, int code, HWND control);
    void layoutControls();

    zrml::RunState state_;
    TfrmReqMods* reqMods_ = nullptr;
    TfrmAbout* about_ = nullptr;
    TfrmInstructions* instructions_ = nullptr;
    std::string settingsFile_;
    RegistryOpener openRegistry_;
    std::string statusText_;
    HWND tips_ = nullptr;
    HFONT logFont_ = nullptr;
    HCURSOR dragCursor_ = nullptr;
    int logExtent_ = 0;
    bool shownOnce_ = false;
    bool closed_ = false;
    bool quitOnDestroy_ = false;
};

// The one main window of the program (tests make their own).
extern TfrmMainRML* frmMainRML;

// Appends an 8-bit text as the new last line of the main window's log.
void AddLogLine(const std::string& text);

} // namespace zrml::win32ui
