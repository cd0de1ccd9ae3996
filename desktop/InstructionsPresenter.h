#pragma once
// The Instructions window's behaviour, once for both desktop programs: each
// showing puts the window where section INSTR says, each closing writes its
// outer geometry there, and a settings file that cannot be written is told
// once. A window shows the help text and hands its showing and closing here.
#include <string>
#include <vector>

#include "desktop/DesktopSettings.h"

namespace zrml::desktop {

// What the Instructions window can do for its presenter.
class InstructionsView {
public:
    virtual ~InstructionsView() = default;
    virtual OuterRect outerGeometry() const = 0;
    virtual void placeWindow(const SavedGeometry& geometry) = 0;
    virtual std::vector<OuterRect> workAreas() const = 0;
    // Ends the modal showing (the platform's close action for the window).
    virtual void hideWindow() = 0;
    // The error box, over the window's owner.
    virtual void showErrorBox(const std::string& text) = 0;
};

class InstructionsPresenter {
public:
    // settingsFile: the INI file that holds section INSTR.
    InstructionsPresenter(InstructionsView& view, std::string settingsFile);

    void setSettingsFile(std::string settingsFile) { settingsFile_ = std::move(settingsFile); }
    const std::string& settingsFile() const { return settingsFile_; }

    // Applies section INSTR: Top, Left, Height, Width, each at once; a
    // place on a screen that has gone since is moved onto one that is there.
    void FormShow();
    // Stores the window's outer geometry in section INSTR; raises the
    // settings file's error when it cannot be written.
    void FormClose();
    // Every way of closing ends here: FormClose, then the window hides even
    // when the file could not be written, and the user learns once which
    // file failed. Gives false in that case.
    bool closeRequested();

private:
    InstructionsView& view_;
    std::string settingsFile_;
};

} // namespace zrml::desktop
