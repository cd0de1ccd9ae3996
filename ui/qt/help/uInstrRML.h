#pragma once
// The Instructions window: a fixed help text in a read-only box. Its showing
// and closing go to its presenter (desktop/InstructionsPresenter), which
// keeps its place and size in section INSTR of the settings file.
#include <QDialog>
#include <array>
#include <string>

#include "desktop/InstructionsPresenter.h"

class QPlainTextEdit;
class QKeyEvent;

namespace zrml::ui {

class OuterSizeKeeper;

class TfrmInstructions : public QDialog, public desktop::InstructionsView {
    Q_OBJECT
public:
    // settingsFile: the INI file that holds section INSTR.
    explicit TfrmInstructions(std::string settingsFile, QWidget* parent = nullptr);

    desktop::InstructionsPresenter& presenter() { return presenter_; }
    void setSettingsFile(std::string settingsFile) { presenter_.setSettingsFile(std::move(settingsFile)); }
    const std::string& settingsFile() const { return presenter_.settingsFile(); }

    // The help text, one entry a line, in the order the box shows it.
    static const std::array<const char*, 39>& instructionLines();

    // Fills the box; run once, at creation.
    void FormCreate();

    QPlainTextEdit* lstInstructions = nullptr;

    // InstructionsView
    desktop::OuterRect outerGeometry() const override;
    void placeWindow(const desktop::SavedGeometry& geometry) override;
    std::vector<desktop::OuterRect> workAreas() const override;
    void hideWindow() override;
    void showErrorBox(const std::string& text) override;

    // Each showing first applies section INSTR, before the window is shown;
    // a window that the window manager has not framed yet is placed with the
    // frame of the program's framed windows, its outer size put right once
    // it is framed itself.
    void setVisible(bool visible) override;

public slots:
    // Every way of closing (the close box, Alt+F4, close()) ends here.
    void done(int result) override;

protected:
    // The close box closes the window, Escape does not.
    void keyPressEvent(QKeyEvent* event) override;

private:
    desktop::InstructionsPresenter presenter_;
    OuterSizeKeeper* sizeKeeper_;
    int closeResult_ = 0;
};

// The program's one Instructions window, made at start-up.
extern TfrmInstructions* frmInstructions;

} // namespace zrml::ui
