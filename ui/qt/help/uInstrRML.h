#pragma once
// The Instructions window: a fixed help text in a read-only box. It keeps its
// place and size in section INSTR of the settings file, read at each showing
// and written at each closing.
#include <QDialog>
#include <array>
#include <string>

class QPlainTextEdit;
class QKeyEvent;
class QShowEvent;

namespace zrml::ui {

class TfrmInstructions : public QDialog {
    Q_OBJECT
public:
    // settingsFile: the INI file that holds section INSTR.
    explicit TfrmInstructions(std::string settingsFile, QWidget* parent = nullptr);

    void setSettingsFile(std::string settingsFile) { settingsFile_ = std::move(settingsFile); }
    const std::string& settingsFile() const { return settingsFile_; }

    // The help text, one entry a line, in the order the box shows it.
    static const std::array<const char*, 39>& instructionLines();

    // Fills the box; run once, at creation.
    void FormCreate();
    // Applies section INSTR: Top, Left, Height, Width, each at once.
    void FormShow();
    // Stores the window's outer geometry in section INSTR; raises the
    // settings file's error when it cannot be written.
    void FormClose();

    QPlainTextEdit* lstInstructions = nullptr;

    static constexpr int kDesignLeft = 268;
    static constexpr int kDesignTop = 160;
    static constexpr int kDesignClientWidth = 585;
    static constexpr int kDesignClientHeight = 401;

public slots:
    // Every way of closing (the close box, Alt+F4, close()) ends here.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // The close box closes the window, Escape does not.
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string settingsFile_;
};

// The program's one Instructions window, made at start-up.
extern TfrmInstructions* frmInstructions;

} // namespace zrml::ui
