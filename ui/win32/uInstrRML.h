#pragma once
// The Instructions window in plain Win32: the fixed help text in a read-only
// multi-line edit box. Its showing and closing go to its presenter
// (desktop/InstructionsPresenter), which keeps its place and size in section
// INSTR of the settings file.
#include <windows.h>

#include <string>

#include "desktop/InstructionsPresenter.h"
#include "ui/win32/WinSupport.h"

namespace zrml::win32ui {

class TfrmInstructions : public Window, public desktop::InstructionsView {
public:
    // settingsFile: the INI file that holds section INSTR.
    explicit TfrmInstructions(std::string settingsFile, HWND owner = nullptr);
    ~TfrmInstructions() override;

    desktop::InstructionsPresenter& presenter() { return presenter_; }
    void setSettingsFile(std::string settingsFile) { presenter_.setSettingsFile(std::move(settingsFile)); }
    const std::string& settingsFile() const { return presenter_.settingsFile(); }

    // Fills the box; run once, at creation.
    void FormCreate();

    HWND lstInstructions = nullptr;

    // InstructionsView
    desktop::OuterRect outerGeometry() const override { return outerGeometryOf(Handle); }
    void placeWindow(const desktop::SavedGeometry& geometry) override
    {
        win32ui::placeWindow(Handle, geometry);
    }
    std::vector<desktop::OuterRect> workAreas() const override { return monitorWorkAreas(); }
    void hideWindow() override { ShowWindow(Handle, SW_HIDE); }
    void showErrorBox(const std::string& text) override;

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void beforeModalShow() override;

private:
    desktop::InstructionsPresenter presenter_;
    HFONT font_ = nullptr;
};

// The program's one Instructions window, made at start-up.
extern TfrmInstructions* frmInstructions;

} // namespace zrml::win32ui
