// Not a test: runs one real job through the program's windows and saves two
// pictures, the selection dialog during the run and the main window after it.
//   zrml_shell_screenshots <folder> <zorvelt-rml executable> <archive.miz>
// Everything it writes besides the pictures stays in a temporary folder.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "platform/RegFile.h"
#include "tests/ui/qt/app/ShellTestSupport.h"
#include "ui/qt/app/Startup.h"
#include "ui/qt/common/GuardedApplication.h"
#include "ui/qt/common/MessageBoxes.h"
#include "ui/qt/reqmods/uReqModList.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    zrml::ui::GuardedApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <folder> <zorvelt-rml executable> <archive.miz>\n", argv[0]);
        return 2;
    }
    zrml::ui::MessageBoxes::setTestMode(true);
    // Absolute: the run changes the current directory.
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);

    zrml::test::ShellFixture shell;
    shell.writeRegistry();
    const fs::path missions = shell.tmp.path() / "Missions";
    fs::create_directories(missions);
    const fs::path miz = missions / fs::path(argv[3]).filename();
    fs::copy_file(argv[3], miz);
    fs::permissions(miz, fs::perms::owner_write, fs::perm_options::add);

    zrml::ui::StartupOptions options;
    options.exePath = argv[2];
    options.settingsFile = shell.settingsFile;
    const std::string reg = shell.registryFile;
    options.openRegistry = [reg] { return zrml::platform::openRegistryFile(reg); };
    zrml::ui::Program program(options);
    program.main()->show();
    QApplication::processEvents();

    bool ok = true;
    zrml::ui::TfrmReqMods& dialog = *program.reqMods();
    zrml::test::answerDialogWith(dialog, [&] {
        for (int row = 0; row < dialog.model().count(); row += 2)
            zrml::test::clickCheckBox(dialog, row);
        ok = dialog.grab().save(folder + QStringLiteral("/reqmods-during-run.png")) && ok;
        QTest::mouseClick(dialog.btnRemoveSelected, Qt::LeftButton);
    });
    zrml::test::dropFiles(*program.main(), {miz.string()});
    QApplication::processEvents();
    ok = program.main()->grab().save(folder + QStringLiteral("/main-after-run.png")) && ok;
    if (!ok)
        std::fprintf(stderr, "cannot write the pictures into %s\n", qPrintable(folder));
    return ok ? 0 : 1;
}
