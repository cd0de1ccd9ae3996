#pragma once
// The main window's behaviour, once for both desktop programs: the run's
// host, the two intakes and the program's file argument, the Ctrl+Alt keys,
// the status line and the run's busy state, and what the window reads and
// writes when it is created, shown and closed. A window shows what it is told
// through its MainView and hands every event of the user here.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/RunHost.h"
#include "core/RunState.h"
#include "desktop/MainMenu.h"
#include "desktop/MainView.h"
#include "run/RunResult.h"

namespace zrml::platform {
class RegistryReader;
}

namespace zrml::desktop {

class ReqModsModel;

// One name of a drop; a link that names no local file counts but names none.
struct DroppedName {
    std::string name; // 8-bit text in the system code page
    bool localFile = true;
};

// True for a name whose extension is ".miz" in any ASCII letter case: the
// test of both intakes, the same as the extraction's.
bool isMissionFile(const std::string& path);

// The status line's text after a drop of no single file.
inline constexpr const char* kDropFailure = "Drop failure! Select one 'mission' file!";
// The open dialog's title.
inline constexpr const char* kOpenTitle = "Open a 'mission' file";

class MainPresenter : public zrml::RunHost {
public:
    explicit MainPresenter(MainView& view);
    ~MainPresenter() override;

    zrml::RunState& state() { return state_; }
    const zrml::RunState& state() const { return state_; }

    // The selection dialog's model, the About window's facts; either may be absent.
    void setReqMods(ReqModsModel* model) { reqMods_ = model; }
    ReqModsModel* reqMods() const { return reqMods_; }
    void setProgramFacts(const ProgramFacts* facts) { facts_ = facts; }

    // The settings file that FormCreate, FormShow and FormClose open.
    void setSettingsFile(std::string fileName) { settingsFile_ = std::move(fileName); }
    const std::string& settingsFile() const { return settingsFile_; }
    // The registry the 7-Zip search reads; by default the machine's.
    using RegistryOpener = std::function<std::unique_ptr<platform::RegistryReader>()>;
    void setRegistryOpener(RegistryOpener opener) { openRegistry_ = std::move(opener); }

    // Start-up: accepts drops, reads MAIN and PATH, searches for 7-Zip.
    void FormCreate();
    // Every showing of the window; the first applies MODS to the selection dialog.
    void FormShow();
    // Writes MAIN, MODS and PATH, then stops accepting drops. Gives false when
    // the file could not be written (the error box says so once).
    bool FormClose();
    // Every way of closing the window asks here: during a run the window
    // stays (a beep), as the run's modal dialog holds it; otherwise the
    // settings are written once and the window may close.
    bool closeRequested();
    // Ctrl+Alt with a menu item's key (About, Info) or kAboutWindowKey (key:
    // the upper-case letter); Shift is not looked at.
    void FormKeyDown(int key, bool ctrl, bool alt);

    // The intakes. A second archive while a run is active is refused with a
    // beep, before mizPath or FLastPath change.
    void btnOpenClick();
    void WMDropFiles(const std::vector<std::string>& fileNames);
    void filesDropped(const std::vector<DroppedName>& names);
    // The program's file argument, taken in as a drop of that one file.
    void takeInArgument(const std::string& archive);
    // Runs ProcessMission; an error that stopped the run is shown in the
    // error box after its log line.
    zrml::RunResult ProcessMission(const std::string& archivePath);
    bool CheckMods();

    // Throws std::runtime_error naming the file when the log cannot be written.
    void btnSaveClick();
    void btnClearClick();
    // A menu item's command, as the item's handler below.
    void menuCommand(MenuCommand command);
    void mnuOpenClick() { btnOpenClick(); }
    void mnuSaveLogClick() { btnSaveClick(); }
    void mnuClearClick() { btnClearClick(); }
    void mnuInstructionsClick();
    void mnuAboutClick();
    void mnuInfoClick();
    void mnuExitClick();
    void lblTarvoskClick();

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

private:
    void placeFromSettings(GeometryOf window, const char* section);

    MainView& view_;
    zrml::RunState state_;
    ReqModsModel* reqMods_ = nullptr;
    const ProgramFacts* facts_ = nullptr;
    std::string settingsFile_;
    RegistryOpener openRegistry_;
    std::string statusText_;
    bool shownOnce_ = false;
    bool closed_ = false;
};

} // namespace zrml::desktop
