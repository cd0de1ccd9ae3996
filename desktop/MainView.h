#pragma once
// What a desktop program's main window can do for its presenter: the small
// interface that the Qt window and the Win32 window each implement. It holds
// no rule of the program; the presenter decides what is shown when.
#include <string>
#include <vector>

#include "core/RunHost.h"
#include "desktop/DesktopSettings.h"
#include "desktop/HelpText.h"

namespace zrml::desktop {

// The windows whose outer geometry the settings file keeps through the main window.
enum class GeometryOf { Main, ReqMods };

// The open dialog as the presenter asks for it.
struct OpenRequest {
    std::string title;
    std::string folder; // where it starts; empty: the platform's choice
};

class MainView {
public:
    virtual ~MainView() = default;

    // The activity log (8-bit lines in the system code page) and the status line.
    virtual void addLogLine(const std::string& line) = 0;
    virtual void clearLog() = 0;
    virtual int logLineCount() const = 0;
    virtual std::vector<std::string> logLines() const = 0;
    // Moves the focus mark to a line and scrolls it into view; the selection stays.
    virtual void setCurrentLogLine(int index) = 0;
    virtual void setStatusText(const std::string& text) = 0;

    virtual void enableControl(RunControl control, bool enabled) = 0;
    virtual void setBusyCursor(bool busy) = 0;
    virtual void setDropTarget(bool on) = 0;
    virtual void beep() = 0;

    // Modal boxes over the main window.
    virtual void showMessage(const std::string& text) = 0;
    // A message whose lines are shown as a table, values in one column.
    virtual void showTable(const std::vector<MessageRow>& rows) = 0;
    virtual void showErrorBox(const std::string& text) = 0;
    // The open dialog for a mission; an empty text when the user cancels.
    virtual std::string chooseFile(const OpenRequest& request) = 0;
    // The selection dialog, shown modally; its ModalResult or another close result.
    virtual int showReqModsDialog() = 0;
    virtual void showAboutWindow() = 0;
    virtual void showInstructionsWindow() = 0;
    // Closes the main window, as its close box does.
    virtual void closeWindow() = 0;

    // Outer geometry of the main window and the selection dialog, and the
    // work areas of the screens (each without task bars).
    virtual OuterRect outerGeometry(GeometryOf window) const = 0;
    virtual void placeWindow(GeometryOf window, const SavedGeometry& geometry) = 0;
    virtual std::vector<OuterRect> workAreas() const = 0;
};

} // namespace zrml::desktop
