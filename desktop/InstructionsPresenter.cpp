#include "desktop/InstructionsPresenter.h"

#include <exception>

#include "settings/IniFile.h"
#include "settings/SettingsLocation.h"

namespace zrml::desktop {

InstructionsPresenter::InstructionsPresenter(InstructionsView& view, std::string settingsFile)
    : view_(view), settingsFile_(std::move(settingsFile))
{
}

void InstructionsPresenter::FormShow()
{
    const SavedGeometry saved = restoredGeometry(TIniFile(settingsFile_), kInstructionsSection,
                                                 view_.outerGeometry(), view_.workAreas());
    if (!saved.empty())
        view_.placeWindow(saved);
}

void InstructionsPresenter::FormClose()
{
    TIniFile ini(settingsFile_);
    writeGeometry(ini, kInstructionsSection, view_.outerGeometry());
}

bool InstructionsPresenter::closeRequested()
{
    bool written = true;
    std::string error;
    try {
        FormClose();
    } catch (const std::exception& e) {
        written = false;
        error = e.what();
    }
    view_.hideWindow();
    if (!written && firstWriteFailureOf(settingsFile_))
        view_.showErrorBox(error);
    return written;
}

} // namespace zrml::desktop
