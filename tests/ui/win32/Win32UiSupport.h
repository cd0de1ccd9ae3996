#pragma once
// The Windows desktop program as a user meets it, driven with real window
// messages: its own settings file under a temporary folder, the real 7-Zip
// through the registry of the test's Wine prefix, and the windows made by the
// real start-up.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "ui/win32/Startup.h"

namespace zrml::test {

class Win32Fixture {
public:
    Win32Fixture();
    ~Win32Fixture();

    // Starts the program: the four windows, FormCreate and the first showing.
    win32ui::Program& start();
    win32ui::TfrmMainRML& window() { return *program_->main(); }
    win32ui::Program& program() { return *program_; }
    void stop() { program_.reset(); }

    TempDir tmp;
    CwdGuard cwd; // restored before tmp goes
    std::string settingsFile;

private:
    std::unique_ptr<win32ui::Program> program_;
};

// Handles every message waiting now, as the program's loop does.
void pump();

// The memory of a drop of these files, as the shell hands it over.
HGLOBAL makeDrop(const std::vector<std::string>& files);
// Posts a drop of these files to the window, as the shell does, and handles it.
void dropFiles(win32ui::TfrmMainRML& window, const std::vector<std::string>& files);
// As Explorer drops them: the names in UTF-16.
void dropFilesWide(win32ui::TfrmMainRML& window, const std::vector<std::string>& files);
// Posts a menu command to the window and handles it.
void menuCommand(win32ui::TfrmMainRML& window, int id);
// Holds the modifier keys, posts the key to the focused control of the
// window and handles it; the keys are released afterwards.
void pressKey(HWND target, WORD key, bool ctrl, bool alt, bool shift);
// A click with the left mouse button at a point of a control (client coordinates).
void clickAt(HWND control, POINT at);
void click(HWND button);

// While `window` is shown modally, runs `answer` once for every showing (it is
// expected to close the window with real messages). The count of showings
// answered so far is shared with the caller; the answer ends with the object.
class ModalAnswer {
public:
    ModalAnswer(win32ui::Window& window, std::function<void()> answer);
    ~ModalAnswer();
    int shows() const { return *shows_; }

private:
    std::shared_ptr<int> shows_;
    UINT_PTR timer_;
};

// Clicks the check box of one row of the dialog's list.
void clickCheckBox(win32ui::TfrmReqMods& dialog, int row);

// Builds <dir>\<name> with the real 7-Zip from the given members (name -> bytes).
std::string buildArchive(const std::string& dir, const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& members);

std::string userAtComputer();

} // namespace zrml::test
