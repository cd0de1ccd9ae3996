#pragma once
// The Instructions window in plain Win32: the fixed help text in a read-only
// multi-line edit box. It keeps its place and size in section INSTR of the
// settings file, read at each showing and written at each closing.
#include <windows.h>

#include <string>

#include "ui/win32/WinSupport.h"

namespace zrml::win32ui {

class TfrmInstructions : public Window {
public:
    // settingsFile: the INI file that holds section INSTR.
    explicit TfrmInstructions(std::string settingsFile, HWND owner = nullptr);
    ~TfrmInstructions() override;

    void setSettingsFile(std::string settingsFile) { settingsFile_ = std::move(settingsFile); }
    const std::string& settingsFile() const { return settingsFile_; }

    // Fills the box; run once, at creation.
    void FormCreate();
    // Applies section INSTR: Top, Left, Height, Width, each at once.
    void FormShow();
    // Stores the window's outer geometry in section INSTR; raises the
    // settings file's error when it cannot be written.
    void FormClose();

    HWND lstInstructions = nullptr;

    static constexpr int kDesignLeft = 268;
    static constexpr int kDesignTop = 160;
    static constexpr int kDesignClientWidth = 585;
    static constexpr int kDesignClientHeight = 401;

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void beforeModalShow() override;

private:
    std::string settingsFile_;
    HFONT font_ = nullptr;
};

// The program's one Instructions window, made at start-up.
extern TfrmInstructions* frmInstructions;

} // namespace zrml::win32ui
