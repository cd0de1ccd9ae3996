#pragma once
// The one interface through which the engine talks to whoever drives it: the
// desktop window, the command-line tool or a test. A processing run is the
// same code for all three; only this interface differs.
#include <string>

namespace zrml {

// Modal results as the selection dialog and message boxes give them.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
};

// The controls whose enabled state a processing run switches.
enum class RunControl {
    Exit,  // the File menu's Exit item
    Open,  // the Open speed button
    Clear, // the Clear speed button
    Save,  // the Save log speed button
};

class RunHost {
public:
    virtual ~RunHost() = default;

    // Activity log. Lines are 8-bit text in the system code page.
    virtual void addLogLine(const std::string& line) = 0;
    virtual void clearLog() = 0;
    virtual int logLineCount() const = 0;
    // Moves the log's current line (and scrolls it into view). The three
    // window-only calls do nothing where there is no window.
    virtual void setCurrentLogLine(int /*index*/) {}

    // Status line.
    virtual std::string statusText() const = 0;
    virtual void setStatusText(const std::string& text) = 0;

    virtual void setControlEnabled(RunControl /*control*/, bool /*enabled*/) {}
    // Hourglass while a run holds the thread.
    virtual void setBusyCursor(bool /*busy*/) {}

    // The RML selection dialog: its check list and its modal show.
    virtual void clearModItems() = 0;
    virtual void addModItem(const std::string& name) = 0; // appended unchecked
    virtual int modItemCount() const = 0;
    virtual bool modItemChecked(int index) const = 0;
    virtual int showModDialog() = 0; // a ModalResult, or another close result

    // Modal boxes: a plain message with OK, and an error box with OK.
    virtual void showMessage(const std::string& text) = 0;
    virtual void showErrorBox(const std::string& text) = 0;

    // What the run's header shows about the program (the About window's data).
    virtual std::string exeFileName() const = 0;    // without folder, with extension
    virtual std::string versionText() const = 0;    // the shown file version
    virtual std::string userAtComputer() const = 0; // "user@computer"
};

} // namespace zrml
