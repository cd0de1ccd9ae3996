#pragma once
// The main window: the activity log, the status line and the log commands,
// and the RunHost through which a processing run reaches the window.
#include <QMainWindow>
#include <functional>
#include <string>

#include "core/RunHost.h"
#include "core/RunState.h"

class QAction;
class QLabel;
class QListWidget;
class QStatusBar;
class QToolButton;

namespace zrml::ui {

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

    // Controls, named as designed.
    QToolButton* btnOpen;
    QToolButton* btnSave;
    QToolButton* btnClear;
    QListWidget* lstChanges;
    QStatusBar* barStatus;
    QAction* mnuExit;

    // Writes the log beside the archive (extension ".log"), then confirms it.
    // Throws std::runtime_error naming the file when it cannot be written; the
    // two lines about the save are in the log by then.
    void btnSaveClick();
    // Empties the mission text, the log, the entry indices, the dialog's list
    // and the backup path; the status line stays.
    void btnClearClick();
    void mnuExitClick();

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
    // Places the controls on the central area; the buttons keep to the top right.
    virtual void layoutControls();

private:
    zrml::RunState state_;
    TfrmReqMods* reqMods_;
    ProgramFacts facts_;
    QLabel* statusLabel_;
    bool busy_ = false;
};

// The one main window of the program (tests make their own).
extern TfrmMainRML* frmMainRML;

// Appends an 8-bit text as the new last line of the main window's log.
void AddLogLine(const std::string& text);

// Runs an event handler; an error leaving it goes to the application's error box.
void runGuarded(const std::function<void()>& handler);

} // namespace zrml::ui
