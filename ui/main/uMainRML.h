#pragma once
// The main window: the activity log, the status line, the menu and speed
// buttons, the keyboard shortcuts, the two intakes (open dialog and dropped
// files), the settings it keeps, and the RunHost through which a processing
// run reaches the window.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/RunHost.h"
#include "core/RunState.h"
#include "ui/common/GuardedApplication.h"

class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QStatusBar;
class QToolButton;

namespace zrml::platform {
class RegistryReader;
}

namespace zrml::ui {

class OuterSizeKeeper;
class TfrmAbout;
class TfrmInstructions;
class TfrmReqMods;

// Where the run's header takes the program's facts from (the About window).
struct ProgramFacts {
    std::function<std::string()> exeFileName;    // without folder, with extension
    std::function<std::string()> versionText;    // the shown file version
    std::function<std::string()> userAtComputer; // "user@computer"
};

class TfrmMainRML : public QMainWindow, public zrml::RunHost {
    Q_OBJECT
public:
    explicit TfrmMainRML(TfrmReqMods* reqMods = nullptr, QWidget* parent = nullptr);
    ~TfrmMainRML() override;

    zrml::RunState& state() { return state_; }
    const zrml::RunState& state() const { return state_; }
    void setReqModsDialog(TfrmReqMods* dialog) { reqMods_ = dialog; }
    TfrmReqMods* reqModsDialog() const { return reqMods_; }
    void setProgramFacts(ProgramFacts facts) { facts_ = std::move(facts); }
    // The About window gives the header's facts and answers the Help items.
    void setAboutWindow(TfrmAbout* about);
    void setInstructionsWindow(TfrmInstructions* instructions) { instructions_ = instructions; }

    // The settings file that FormCreate, FormShow and FormClose open.
    void setSettingsFile(std::string fileName) { settingsFile_ = std::move(fileName); }
    const std::string& settingsFile() const { return settingsFile_; }
    // The registry the 7-Zip search reads; by default the machine's.
    using RegistryOpener = std::function<std::unique_ptr<platform::RegistryReader>()>;
    void setRegistryOpener(RegistryOpener opener) { openRegistry_ = std::move(opener); }

    // Controls, named as designed.
    QToolButton* btnOpen;
    QToolButton* btnSave;
    QToolButton* btnClear;
    QListWidget* lstChanges;
    QStatusBar* barStatus;
    QFrame* pnlSpecialControls;
    QLabel* lblTarvosk;
    QMenu* mnuFile;
    QAction* mnuOpen;
    QAction* N1;
    QAction* mnuSaveLog;
    QAction* mnuClear;
    QMenu* mnuHelp;
    QAction* mnuInstructions;
    QAction* mnuAbout;
    QAction* mnuInfo;
    QAction* mnuExit;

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
    // Ctrl+Alt+A, Ctrl+Alt+I, Ctrl+Alt+V; Shift is not looked at.
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // The two intakes. A second archive while a run is active is refused
    // with a beep, before mizPath or FLastPath change.
    void btnOpenClick();
    void WMDropFiles(const std::vector<std::string>& fileNames);
    void ProcessMission(const std::string& archivePath);
    bool CheckMods();

    // Writes the log beside the archive (extension ".log"), then confirms it.
    // Throws std::runtime_error naming the file when it cannot be written; the
    // two lines about the save are in the log by then.
    void btnSaveClick();
    // Empties the mission text, the log, the entry indices, the dialog's list
    // and the backup path; the status line stays.
    void btnClearClick();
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Places the controls on the central area; the buttons keep to the top right.
    virtual void layoutControls();

private:
    bool isKeyPreviewTarget(QObject* watched, const QEvent* keyPress) const;

    zrml::RunState state_;
    TfrmReqMods* reqMods_;
    TfrmAbout* about_ = nullptr;
    TfrmInstructions* instructions_ = nullptr;
    ProgramFacts facts_;
    std::string settingsFile_;
    RegistryOpener openRegistry_;
    QLabel* statusLabel_;
    bool busy_ = false;
    bool shownOnce_ = false;
    OuterSizeKeeper* sizeKeeper_;
};

// The one main window of the program (tests make their own).
extern TfrmMainRML* frmMainRML;

// Appends an 8-bit text as the new last line of the main window's log.
void AddLogLine(const std::string& text);

} // namespace zrml::ui
