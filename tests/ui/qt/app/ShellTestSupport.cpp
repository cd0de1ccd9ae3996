/*
 * Drives the program for the shell tests and hands back what it shows. ShellFixture lays out the
 * files and starts a Program on them; dropFiles() then sends the drop events straight to the main
 * window. Since such a drop can end in a modal dialog that blocks the caller, answerDialogWith()
 * must be called before it, so that a timer can answer from inside the dialog's own event loop.
 * Afterwards logLines() reads the log back for comparison.
 */
#include "tests/ui/qt/app/ShellTestSupport.h"

#include "tests/support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "platform/RegFile.h"
#include "platform/UserInfo.h"
#include "ui/qt/common/CodePageText.h"
#include "ui/qt/reqmods/uReqModList.h"

namespace zrml::test {

namespace fs = std::filesystem;

ShellFixture::ShellFixture()
    : settingsFile(tmp.file("zorvelt-rml.ini")), registryFile(tmp.file("registry.reg")),
      sevenZipFolder(tmp.file("7-Zip") + "/")
{
    fs::create_directories(sevenZipFolder);
}

ShellFixture::~ShellFixture()
{
    program_.reset();
}

void ShellFixture::writeRegistry(bool failUpdate)
{
    const std::string exe = sevenZipFolder + "7z.exe";
    // The link or script of an earlier call has to go first: create_symlink throws on an existing
    // name, and writing through an old link could land in the real 7zz.
    fs::remove(exe);
    if (failUpdate) {
        // The script exits with 2 when its first argument is "a" and passes every other command on
        // to 7zz unchanged, so extraction still works.
        writeBytes(exe, "#!/bin/sh\n[ \"$1\" = a ] && exit 2\nexec " + sevenZipProgram() + " \"$@\"\n");
        fs::permissions(exe, fs::perms::owner_all);
    } else {
        fs::create_symlink(sevenZipProgram(), exe);
    }
    writeBytes(registryFile, "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\7-Zip]\r\n"
                             "\"Path\"=\"" +
                                 sevenZipFolder + "\"\r\n");
}

ui::Program& ShellFixture::start()
{
    ui::StartupOptions options;
    options.exePath = zrml::ui::toCodePage(QCoreApplication::applicationFilePath());
    options.settingsFile = settingsFile;
    const std::string reg = registryFile;
    options.openRegistry = [reg] { return platform::openRegistryFile(reg); };
    // The new Program is built before the old one is released, so call stop() between two starts
    // or both exist for a while.
    program_ = std::make_unique<ui::Program>(options);
    program_->main()->show();
    // As the event loop would before the user gets to the window.
    QApplication::processEvents();
    return *program_;
}

std::vector<std::string> logLines(const ui::TfrmMainRML& window)
{
    std::vector<std::string> lines;
    for (int i = 0; i < window.lstChanges->count(); ++i)
        lines.push_back(window.lstChanges->item(i)->text().toStdString());
    return lines;
}

void dropFiles(ui::TfrmMainRML& window, const std::vector<std::string>& files)
{
    QList<QUrl> urls;
    for (const std::string& f : files)
        urls << (f.rfind("https:", 0) == 0 ? QUrl(QString::fromStdString(f))
                                           : QUrl::fromLocalFile(QString::fromStdString(f)));
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = window.lstChanges->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() returns only after the window has handled the event, so `data` can live on the
    // stack.
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
}

std::shared_ptr<bool> answerDialogWith(ui::TfrmReqMods& dialog, std::function<void()> answer)
{
    auto shown = std::make_shared<bool>(false);
    auto* poll = new QTimer(&dialog);
    QObject::connect(poll, &QTimer::timeout, &dialog, [&dialog, poll, shown, answer] {
        if (!dialog.isVisible())
            return;
        // Deferred, because the timer can't be deleted inside its own signal. It is stopped before
        // the answer runs, as events processed during the answer could otherwise fire it again.
        poll->deleteLater();
        poll->stop();
        *shown = true;
        answer();
        // Without this a wrong answer would leave the modal dialog waiting forever; closing it
        // turns the hang into a failure.
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the selection dialog is still open";
            dialog.done(-1);
        }
    });
    poll->start(5);
    // A run that never shows the dialog leaves the timer to the dialog's end.
    return shown;
}

void clickCheckBox(ui::TfrmReqMods& dialog, int row)
{
    clickCheckBox(dialog.chkReqMods, row);
}

std::string userAtComputer()
{
    return platform::userAtComputer();
}

} // namespace zrml::test
