#pragma once
// The main window in Qt: the activity log, the status line, the menu and
// speed buttons. It shows what its presenter (desktop/MainPresenter) says and
// hands it every event: the intakes, the keys, the closing.
#include <QMainWindow>
#include <string>
#include <vector>

#include "desktop/MainPresenter.h"
#include "desktop/MainView.h"

class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QStatusBar;
class QToolButton;

namespace zrml::ui {

class OuterSizeKeeper;
class TfrmAbout;
class TfrmInstructions;
class TfrmReqMods;

class TfrmMainRML : public QMainWindow, public desktop::MainView {
    Q_OBJECT
public:
    explicit TfrmMainRML(TfrmReqMods* reqMods = nullptr, QWidget* parent = nullptr);
    ~TfrmMainRML() override;

    desktop::MainPresenter& presenter() { return presenter_; }
    zrml::RunState& state() { return presenter_.state(); }
    // The status line as shown.
    std::string statusText() const;
    void setReqModsDialog(TfrmReqMods* dialog);
    TfrmReqMods* reqModsDialog() const { return reqMods_; }
    // The About window answers Ctrl+Alt+V (its facts go to the presenter).
    void setAboutWindow(TfrmAbout* about) { about_ = about; }
    void setInstructionsWindow(TfrmInstructions* instructions) { instructions_ = instructions; }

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

    // MainView
    void addLogLine(const std::string& line) override;
    void clearLog() override;
    int logLineCount() const override;
    std::vector<std::string> logLines() const override;
    void setCurrentLogLine(int index) override;
    void setStatusText(const std::string& text) override;
    void enableControl(zrml::RunControl control, bool enabled) override;
    void setBusyCursor(bool busy) override;
    void setDropTarget(bool on) override { setAcceptDrops(on); }
    void beep() override;
    void showMessage(const std::string& text) override;
    void showTable(const std::vector<desktop::MessageRow>& rows) override;
    void showErrorBox(const std::string& text) override;
    std::string chooseFile(const desktop::OpenRequest& request) override;
    int showReqModsDialog() override;
    void showAboutWindow() override;
    void showInstructionsWindow() override;
    void closeWindow() override { close(); }
    desktop::OuterRect outerGeometry(desktop::GeometryOf window) const override;
    void placeWindow(desktop::GeometryOf window, const desktop::SavedGeometry& geometry) override;
    std::vector<desktop::OuterRect> workAreas() const override;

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

    desktop::MainPresenter presenter_{*this};
    TfrmReqMods* reqMods_ = nullptr;
    TfrmAbout* about_ = nullptr;
    TfrmInstructions* instructions_ = nullptr;
    QLabel* statusLabel_;
    bool busy_ = false;
    OuterSizeKeeper* sizeKeeper_;
};

// The one main window of the program (tests make their own).
extern TfrmMainRML* frmMainRML;

// Appends an 8-bit text as the new last line of the main window's log.
void AddLogLine(const std::string& text);

} // namespace zrml::ui
