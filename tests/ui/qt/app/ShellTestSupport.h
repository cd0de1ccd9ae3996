#pragma once
// The program as a user meets it, with every path under a temporary folder:
// its own settings file, a registry file naming this machine's 7-Zip, and the
// windows made by the real start-up.
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "ui/qt/app/Startup.h"

namespace zrml::test {

class ShellFixture {
public:
    ShellFixture();
    ~ShellFixture();

    // The registry file says where 7z.exe is: a link to the real 7zz, or, with
    // failUpdate, a script that runs 7zz for extraction but fails every update.
    void writeRegistry(bool failUpdate = false);
    // Starts the program: the four windows, FormCreate and the first showing.
    ui::Program& start();
    ui::TfrmMainRML& window() { return *program_->main(); }
    void stop() { program_.reset(); }

    TempDir tmp;
    CwdGuard cwd; // restored before tmp goes
    std::string settingsFile;
    std::string registryFile;
    std::string sevenZipFolder; // with trailing separator

private:
    std::unique_ptr<ui::Program> program_;
};

// The lines of the main window's log as 8-bit texts.
std::vector<std::string> logLines(const ui::TfrmMainRML& window);

// Sends a drop of these local files (or "https:" links) to the window, as
// the file manager does.
void dropFiles(ui::TfrmMainRML& window, const std::vector<std::string>& files);

// While the selection dialog is shown modally, runs `answer` once (it is
// expected to close the dialog with real clicks). Gives a flag that tells
// whether the dialog was shown at all.
std::shared_ptr<bool> answerDialogWith(ui::TfrmReqMods& dialog, std::function<void()> answer);

// Clicks the check box of one row of the dialog's list.
void clickCheckBox(ui::TfrmReqMods& dialog, int row);

std::string userAtComputer();

} // namespace zrml::test
