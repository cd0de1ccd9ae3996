/*
 * Checks the instructions window: its help text, its look, and how its position and size travel to
 * and from the INSTR section of an ini file. Most tests give the window an ini path inside a
 * temporary folder. The geometry tests show it modally through a helper that queues the steps for
 * the modal loop and then closes the window. They compare the outer geometry seen while it was
 * shown with what the file holds after closing, because closing is what writes the file.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <filesystem>

#include "settings/IniFile.h"
#include "tests/support/TestSupport.h"
#include "ui/qt/common/MessageBoxes.h"
#include "ui/qt/common/WindowGeometry.h"
#include "ui/qt/help/uInstrRML.h"

namespace zrml::ui {
namespace {

using test::TempDir;

// Takes one entry per text block. Word wrap does not split a block, so the count does not depend
// on the width of the window.
QStringList boxLines(const TfrmInstructions& w)
{
    QStringList lines;
    for (auto block = w.lstInstructions->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

struct Outer {
    int top, left, height, width;
    bool operator==(const Outer&) const = default;
};

// Lets GoogleTest print the four numbers when a comparison fails. It must stay in the namespace of
// Outer to be found.
std::ostream& operator<<(std::ostream& os, const Outer& o)
{
    return os << "top " << o.top << " left " << o.left << " height " << o.height << " width " << o.width;
}

Outer outerOf(const QWidget& w)
{
    return {outerTop(w), outerLeft(w), outerHeight(w), outerWidth(w)};
}

// Reads the file afresh on each call, so it sees what is on disk and not what a window remembers.
// No test expects -1, so an entry that was not written makes the comparison fail.
Outer storedInstr(const std::string& file)
{
    const TIniFile ini(file);
    return {ini.ReadInteger("INSTR", "Top", -1), ini.ReadInteger("INSTR", "Left", -1),
            ini.ReadInteger("INSTR", "Height", -1), ini.ReadInteger("INSTR", "Width", -1)};
}

// Shows the window modally, as the Help menu does, and closes it by its close box.
void showModallyAndClose(TfrmInstructions& w, const std::function<void()>& whileShown = {})
{
    // Queued before exec() because exec() blocks until the window closes; the timer fires once the
    // modal loop runs. Capturing by reference works because the captured objects outlive that
    // loop.
    QTimer::singleShot(0, &w, [&] {
        if (whileShown)
            whileShown();
        // Closing comes after the callback, so geometry set by the callback is what gets stored.
        w.close();
    });
    w.exec();
}

TEST(Instructions, BoxHoldsTheHelpTextLineByLine)
{
    TempDir dir;
    TfrmInstructions w(dir.file("zorvelt-rml.ini"));
    const QStringList lines = boxLines(w);
    // An assertion that stops the test, since the checks below index up to lines[38].
    ASSERT_EQ(lines.size(), 39);

    for (int n = 1; n <= 39; ++n) {
        const bool empty = QList<int>{2, 4, 8, 11, 20, 22, 24, 26, 28, 30, 33, 36, 38}.contains(n);
        EXPECT_EQ(lines[n - 1].isEmpty(), empty) << "line " << n;
        for (const QChar c : lines[n - 1])
            EXPECT_LT(c.unicode(), 128) << "line " << n << " is not ASCII";
    }
    EXPECT_EQ(lines[0], "ZORVELT Utility (V2) for DCS World");
    EXPECT_EQ(lines[11], QString(71, '='));
    EXPECT_EQ(lines[18], QString(71, '='));
    EXPECT_EQ(lines[13], QString(71, '-'));
    EXPECT_EQ(lines[31], " Take note that removal means deactivation and not deletion. Hence you can anytime "
                         "re-activate a deactivated entry by replacing the double-dash (--) with a "
                         "bracket-double-quote ([\") inside the RML section within the 'mission' file.");
    EXPECT_TRUE(lines[34].startsWith("Take note that a backup file"));
    EXPECT_TRUE(lines[15].startsWith(" b)") && lines[15].contains("THIS VERSION 2") &&
                lines[15].endsWith("https://www.7-zip.org/"));
    EXPECT_TRUE(lines[16].startsWith(" c)") && lines[16].contains("https://") &&
                lines[16].contains("User Guide"));
    EXPECT_EQ(lines[38], " All work is executed in a temporary working subfolder (tmp-rml-7z) which is "
                         "automatically deleted after finishing.");
}

TEST(Instructions, WindowIsAReadOnlyWrappingBoxWithOnlyACloseBox)
{
    TempDir dir;
    TfrmInstructions w(dir.file("zorvelt-rml.ini"));
    EXPECT_EQ(w.windowTitle(), "Instructions");
    const auto flags = w.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(w.geometry().size(), QSize(585, 401));
    EXPECT_EQ(w.pos(), QPoint(268, 160));
    EXPECT_TRUE(w.lstInstructions->isReadOnly());
    EXPECT_EQ(w.lstInstructions->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(w.lstInstructions->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(w.lstInstructions->font().pixelSize(), 13);
    EXPECT_EQ(w.lstInstructions->textCursor().position(), 0) << "view starts at the title";

    // The box follows the window on all sides, 8 pixels in.
    w.show();
    w.resize(300, 200);
    QCoreApplication::processEvents();
    // 8 pixels are lost on each side, so a 300 by 200 window leaves a box of 284 by 184.
    EXPECT_EQ(w.lstInstructions->geometry(), QRect(8, 8, 300 - 16, 200 - 16));
    w.hide();
}

TEST(Instructions, FirstShowingWithoutSettingsUsesTheDesignGeometryAndClosingStoresIt)
{
    TempDir dir;
    const auto file = dir.file("zorvelt-rml.ini");
    TfrmInstructions w(file);
    Outer shown{};
    QSize client;
    showModallyAndClose(w, [&] {
        shown = outerOf(w);
        client = w.geometry().size();
    });
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(client, QSize(585, 401));
    EXPECT_EQ(shown.top, 160);
    EXPECT_EQ(shown.left, 268);
    EXPECT_GT(shown.height, 401) << "the offscreen platform gives windows a frame, which counts";
    ASSERT_TRUE(std::filesystem::exists(file));
    // The stored height is the outer one with the frame, not the client height of 401.
    EXPECT_EQ(storedInstr(file), shown);
}

TEST(Instructions, StoredGeometryComesBackExactlyAfterReopeningAndRestart)
{
    TempDir dir;
    const auto file = dir.file("zorvelt-rml.ini");
    // Each value differs from the design geometry and from the other three, so ignoring the file
    // or swapping two entries would be noticed.
    const Outer moved{211, 97, 523, 644};
    {
        TfrmInstructions w(file);
        showModallyAndClose(w, [&] {
            setOuterTop(w, moved.top);
            setOuterLeft(w, moved.left);
            setOuterHeight(w, moved.height);
            setOuterWidth(w, moved.width);
        });
        EXPECT_EQ(storedInstr(file), moved);
        Outer again{};
        showModallyAndClose(w, [&] { again = outerOf(w); });
        EXPECT_EQ(again, moved);
    }
    // A second window object on the same file stands for a restart: it can know the geometry only
    // from the file.
    TfrmInstructions restarted(file);
    Outer shown{};
    showModallyAndClose(restarted, [&] { shown = outerOf(restarted); });
    EXPECT_EQ(shown, moved);
    EXPECT_EQ(storedInstr(file), moved);
}

TEST(Instructions, ValueThatIsNoNumberKeepsItsCurrentValueAndTheOthersApply)
{
    TempDir dir;
    const auto file = dir.file("zorvelt-rml.ini");
    // The section name is in lower case, yet its values must apply. Top=0x64 is read as
    // hexadecimal, 6 * 16 + 4 = 100, and the negative Left is taken as it is.
    test::writeBytes(file, "[instr]\r\nTop=0x64\r\nLeft=-40\r\nHeight=450\r\nWidth=wide\r\n");
    // A window without stored settings supplies the expected outer width. It is measured because
    // the frame's share depends on the platform.
    TfrmInstructions designed(dir.file("other.ini"));
    Outer design{};
    showModallyAndClose(designed, [&] { design = outerOf(designed); });

    TfrmInstructions w(file);
    Outer shown{};
    showModallyAndClose(w, [&] { shown = outerOf(w); });
    EXPECT_EQ(shown, (Outer{100, -40, 450, design.width}));
    EXPECT_EQ(test::readBytes(file).find("Width=wide"), std::string::npos) << "closing writes the real width";
}

TEST(Instructions, WindowClosesAndNamesTheFileWhenSettingsCannotBeWritten)
{
    TempDir dir;
    const auto file = dir.file("zorvelt-rml.ini");
    // A folder at the ini file's path makes the write on closing fail.
    std::filesystem::create_directory(file);
    MessageBoxes::clearRecorded();
    TfrmInstructions w(file);
    showModallyAndClose(w);
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(MessageBoxes::errors().size(), 1);
    EXPECT_TRUE(MessageBoxes::errors().front().contains(QString::fromStdString(file)));
}

} // namespace
} // namespace zrml::ui
