// The program under a real X server with a window manager: key presses,
// clicks and drags come from xdotool, as from a user's keyboard and mouse,
// and modal windows (message boxes included) run their own loops. Offscreen
// tests that post events hid a shortcut that opened its window twice.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>

#include "desktop/MainLayout.h"
#include "desktop/WindowDesign.h"
#include "settings/IniFile.h"
#include "tests/ui/qt/app/ShellTestSupport.h"
#include "ui/qt/common/MessageBoxes.h"
#include "ui/qt/common/WindowGeometry.h"
#include "ui/qt/help/uInstrRML.h"
#include "ui/qt/reqmods/uReqModList.h"

namespace zrml::test {
namespace {

namespace fs = std::filesystem;

void xdotool(const QStringList& args)
{
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << args.join(u' ').toStdString();
}

QStringList at(QPoint p)
{
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
}

QPoint centreOf(const QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

class Desktop : public testing::Test {
protected:
    void SetUp() override
    {
        ui::MessageBoxes::clearRecorded();
        if (!sevenZipProgram().empty())
            shell.writeRegistry();
    }
    void TearDown() override { ui::MessageBoxes::setTestMode(true); }

    // From here on, message boxes are real ones.
    ui::TfrmMainRML& start()
    {
        ui::TfrmMainRML& w = *shell.start().main();
        EXPECT_TRUE(ui::MessageBoxes::errors().isEmpty()) << "start-up reported an error";
        ui::MessageBoxes::setTestMode(false);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 5000));
        // Once the window manager's frame is known, the window takes its outer
        // minimum width and the buttons move with its right edge.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui::outerWidth(w) >= desktop::kMainMinOuterWidth; }, 5000));
        QTest::qWait(100);
        return w;
    }

    ShellFixture shell;
};

// Counts the showings of modal windows; each one is closed by a real Return
// key once the window manager has given it the focus.
class ModalWindows : public QObject {
public:
    ModalWindows() { qApp->installEventFilter(this); }
    ~ModalWindows() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !window->isModal())
            return false;
        ++shown;
        QPointer<QWidget> box(window);
        QTimer::singleShot(0, [box] {
            // A box over the main window is active for Qt a moment before the
            // window manager hands it the keyboard.
            if (box && QTest::qWaitForWindowActive(box, 5000) && (QTest::qWait(150), box))
                xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        });
        // Never wait for a person: a window that the key did not close goes.
        QTimer::singleShot(10000, box, [box] {
            ADD_FAILURE() << "a modal window stayed open";
            box->close();
            if (auto* dialog = qobject_cast<QDialog*>(box.data()))
                dialog->done(-1);
        });
        return false;
    }
};

TEST_F(Desktop, EachShortcutOpensItsWindowOnce)
{
    ui::TfrmMainRML& w = start();
    for (const char* keys : {"ctrl+alt+a", "ctrl+alt+i", "ctrl+alt+v"}) {
        SCOPED_TRACE(keys);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 5000));
        ModalWindows modal;
        xdotool({QStringLiteral("key"), QString::fromLatin1(keys)});
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return modal.shown > 0 && !QApplication::activeModalWidget(); }, 10000));
        // A second showing comes at once, from the same key press.
        QTest::qWait(300);
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 10000));
        EXPECT_EQ(modal.shown, 1);
    }
    EXPECT_TRUE(ui::MessageBoxes::errors().isEmpty());
}

TEST_F(Desktop, DroppedNamesAreCountedLinksIncluded)
{
    ui::TfrmMainRML& w = start();
    const std::string notes = shell.tmp.file("notes.txt");
    const std::string miz = shell.tmp.file("a.miz");
    writeBytes(notes, "text");
    writeBytes(miz, "zip");
    const std::vector<std::string> startLog = logLines(w);

    struct Case {
        const char* name;
        QStringList dropped;
        std::string status;
        std::string mizPath;
    };
    for (const Case& c : std::vector<Case>{
             {"an archive and a link",
              {QString::fromStdString(miz), QStringLiteral("https://example.com/b.miz")},
              "Drop failure! Select one 'mission' file!",
              ""},
             {"one text file", {QString::fromStdString(notes)}, "", notes},
         }) {
        SCOPED_TRACE(c.name);
        w.presenter().setStatusText("");
        QProcess source;
        source.start(QStringLiteral(ZRML_DRAG_SOURCE), c.dropped);
        ASSERT_TRUE(source.waitForReadyRead(10000)) << "the drag source did not come up";
        const QStringList xy = QString::fromLatin1(source.readLine()).split(u' ');
        ASSERT_EQ(xy.size(), 2);
        const QPoint from(xy[0].toInt(), xy[1].trimmed().toInt());
        const QPoint to = centreOf(w.lstChanges);

        xdotool(at(from));
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 1; step <= 10; ++step) {
            xdotool(at(from + (to - from) * step / 10));
            QTest::qWait(30);
        }
        xdotool(at(to + QPoint(3, 3)));
        QTest::qWait(200);
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return w.statusText() == c.status && w.state().mizPath == c.mizPath; }, 10000))
            << "status '" << w.statusText() << "', archive '" << w.state().mizPath << "'";
        EXPECT_EQ(logLines(w), startLog);
        source.kill();
        source.waitForFinished();
    }
}

// What a user met in the open dialog, opened by a real click on Open.
struct OpenDialogVisit {
    bool shown = false;
    QString folder; // where it started
    QString typed;  // the file-name field after typing
};

// Clicks Open and, once the dialog's file-name field has the focus, types
// `text` and presses `key` (which ends the dialog).
OpenDialogVisit typeIntoOpenDialog(ui::TfrmMainRML& w, const QString& text, const QString& key)
{
    OpenDialogVisit visit;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || visit.shown)
            return;
        visit.shown = true;
        visit.folder = dialog->directory().absolutePath();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog, 5000));
        // The user starts typing once the dialog shows its text cursor.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        EXPECT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }, 5000))
            << "the file-name field has no focus";
        xdotool({QStringLiteral("type"), text});
        EXPECT_TRUE(QTest::qWaitFor([&] { return name->text() == text; }, 5000));
        visit.typed = name->text();
        xdotool({QStringLiteral("key"), key});
    });
    poll.start(20);
    xdotool(at(centreOf(w.btnOpen)) << QStringLiteral("click") << QStringLiteral("1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return visit.shown && !QApplication::activeModalWidget(); }, 15000));
    return visit;
}

TEST_F(Desktop, OpenDialogStartsInTheLastArchivesFolderAndTakesTyping)
{
    const fs::path missions = shell.tmp.path() / "missions";
    fs::create_directories(missions);
    writeBytes(shell.settingsFile, "[PATH]\r\nLastPath=" + missions.string() + "/\r\n");
    ui::TfrmMainRML& w = start();

    const OpenDialogVisit visit = typeIntoOpenDialog(w, QStringLiteral("mission"), QStringLiteral("Escape"));
    EXPECT_EQ(visit.folder, QString::fromStdString(missions.string()));
    EXPECT_EQ(visit.typed, QStringLiteral("mission"));
    EXPECT_EQ(w.state().mizPath, "");
}

// Opened and closed once a start without being moved, the Instructions window
// keeps its place and size: the frame that the window manager adds later is
// not taken for a part of the saved geometry.
TEST_F(Desktop, InstructionsWindowStaysWhereItWasOverFourStarts)
{
    std::vector<desktop::OuterRect> shown;
    std::vector<desktop::OuterRect> saved;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round + 1);
        ui::Program& p = shell.start();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p.main(), 5000));
        ui::TfrmInstructions* instructions = p.instructions();
        QTimer::singleShot(0, instructions, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(instructions, 5000));
            // The frame comes from the window manager after the showing.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return instructions->frameGeometry() != instructions->geometry(); }, 5000));
            QTest::qWait(300);
            shown.push_back(instructions->outerGeometry());
            instructions->close();
        });
        p.main()->presenter().mnuInstructionsClick();
        p.main()->close();
        shell.stop();
        const TIniFile ini(shell.settingsFile);
        saved.push_back({ini.ReadInteger("INSTR", "Left", -1), ini.ReadInteger("INSTR", "Top", -1),
                         ini.ReadInteger("INSTR", "Width", -1), ini.ReadInteger("INSTR", "Height", -1)});
    }
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown.front().left, desktop::kInstructionsDesignLeft);
    EXPECT_EQ(shown.front().top, desktop::kInstructionsDesignTop);
    EXPECT_GT(shown.front().height, desktop::kInstructionsDesignClientHeight) << "the frame counts";
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shown[i], shown.front()) << "start " << i + 1;
        EXPECT_EQ(saved[i], shown.front()) << "start " << i + 1;
    }
    EXPECT_TRUE(ui::MessageBoxes::errors().isEmpty());
}

// The selection dialog, never shown, is saved with its outer design size;
// shown, it cannot be made smaller than its outer minimum.
TEST_F(Desktop, SelectionDialogKeepsItsOuterSizes)
{
    ui::Program& p = shell.start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.main(), 5000));
    p.main()->close();
    shell.stop();
    {
        const TIniFile ini(shell.settingsFile);
        EXPECT_EQ(ini.ReadInteger("MODS", "Width", -1), desktop::kReqModsMinOuterWidth);
        EXPECT_EQ(ini.ReadInteger("MODS", "Height", -1), desktop::kReqModsMinOuterHeight);
    }

    ui::Program& again = shell.start();
    ui::TfrmReqMods* dialog = again.reqMods();
    QTimer::singleShot(0, dialog, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->frameGeometry() != dialog->geometry(); }, 5000));
        QTest::qWait(300);
        EXPECT_EQ(dialog->frameGeometry().size(),
                  QSize(desktop::kReqModsMinOuterWidth, desktop::kReqModsMinOuterHeight));
        // A user's drag of the corner ends at the minimum.
        dialog->resize(100, 100);
        QTest::qWait(300);
        EXPECT_GE(ui::outerWidth(*dialog), desktop::kReqModsMinOuterWidth);
        EXPECT_GE(ui::outerHeight(*dialog), desktop::kReqModsMinOuterHeight);
        dialog->btnDoNotChangeClick();
    });
    dialog->showModal();
    again.main()->close();
    shell.stop();
}

// A typed name of a file that does not exist goes to the run, which says
// that it has nothing to work on.
TEST_F(Desktop, OpenDialogPassesATypedMissingNameToTheRun)
{
    const fs::path missions = shell.tmp.path() / "missions";
    fs::create_directories(missions);
    writeBytes(shell.settingsFile, "[PATH]\r\nLastPath=" + missions.string() + "/\r\n");
    ui::TfrmMainRML& w = start();
    ui::MessageBoxes::setTestMode(true);

    const OpenDialogVisit visit =
        typeIntoOpenDialog(w, QStringLiteral("missing.miz"), QStringLiteral("Return"));
    EXPECT_EQ(visit.typed, QStringLiteral("missing.miz"));
    EXPECT_EQ(w.state().mizPath, (missions / "missing.miz").string());
    const std::vector<std::string> log = logLines(w);
    EXPECT_NE(std::find(log.begin(), log.end(), ":( Processing cancelled :("), log.end());
    EXPECT_TRUE(ui::MessageBoxes::errors().isEmpty());
}

} // namespace
} // namespace zrml::test
