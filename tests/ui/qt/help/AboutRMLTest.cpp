/*
 * Checks the About window and the two texts made from it. The window fills its labels from the
 * version resource of a file, by default the running test program, and the texts are then composed
 * from the window. Tests that need known values or dates copy a prepared library into a temporary
 * folder, and are skipped where none could be built. Errors are read from the recorded message
 * boxes, which the fixture clears before each test.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

#include "platform/UserInfo.h"
#include "tests/support/TestSupport.h"
#include "tests/verinfo/VersionFiles.h"
#include "ui/qt/common/MessageBoxes.h"
#include "ui/qt/help/uAboutRML.h"

namespace zrml::test {
namespace {

using ui::dateTimeText;
using ui::MessageBoxes;
using ui::TfrmAbout;
using ui::versionInfoDisplayText;

const char* const kDescription =
    "Modification of a DCS World mission file (.miz) in order to modify the Required Modules List (RML).";
const char* const kComments = "Version 2 un-zips and re-zips the mission file automatically with the 7-Zip "
                              "tool (https://www.7-zip.org/).";
const char* const kCopyright = "Copyright (C) 2026 Zorvelt RML developers";

std::string userAtComputer()
{
    return platform::userAtComputer();
}

class AboutWindow : public testing::Test {
protected:
    void SetUp() override { MessageBoxes::clearRecorded(); }
};

TEST_F(AboutWindow, ShowsTheProgramsOwnResource)
{
    TfrmAbout about;
    EXPECT_TRUE(MessageBoxes::errors().isEmpty());
    EXPECT_EQ(about.windowTitle(), "About test_help_ui");
    // The test program's own resource gives no product name, so the label is empty and does not
    // keep its design text.
    EXPECT_EQ(about.lblProductname->text(), "");
    EXPECT_EQ(about.lblFilename->text(), "test_help_ui");
    EXPECT_EQ(about.lblVersion->text(), ZRML_PROJECT_VERSION);
    EXPECT_EQ(about.lblDescription->text(), kDescription);
    EXPECT_EQ(about.lblComment->text(), kComments);
    EXPECT_EQ(about.lblCopyright->text(), kCopyright);
    EXPECT_EQ(about.lblAuthor->text(), "Zorvelt RML developers");
    EXPECT_EQ(about.lblDate->text(), about.ExeDateText());
    EXPECT_FALSE(about.lblDate->text().isEmpty());

    EXPECT_EQ(about.size(), QSize(489, 338));
    // The three flags are combined, so the result is false only if none of them is set: the window
    // offers no close box, system menu or size buttons, and is left by its OK button.
    EXPECT_FALSE(about.windowFlags() &
                 (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint));
    const QStringList captions = {about.Label1->text(), about.Label2->text(), about.Label3->text(),
                                  about.Label4->text()};
    EXPECT_EQ(captions, QStringList({"Executable:", "Version:", "Date/Time:", "Author:"}));
    EXPECT_EQ(about.lblVersion->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(about.lblVersion->font().pointSize(), 8);
    EXPECT_EQ(about.Img_Quend->pixmap().size(), QSize(149, 193));
    EXPECT_EQ(about.lblCopyright->parentWidget(), &about);
    EXPECT_EQ(about.lblVersion->parentWidget(), about.Panel1);
}

TEST_F(AboutWindow, MessagesAreComposedAsDesigned)
{
    TfrmAbout about;
    EXPECT_EQ(about.GetUserAtComputer(), userAtComputer());
    // The file name appears in capitals here, while the version information below keeps it as it
    // is.
    EXPECT_EQ(desktop::programInfoMessage(about),
              "Program: TEST_HELP_UI - DCS: Zorvelt\nVersion: " ZRML_PROJECT_VERSION "\nUser: " +
                  userAtComputer() + "\n\nAutomated RML configuration using 7-Zip tool.");
    const std::string date = about.ExeDateText().toStdString();
    // Lines end in a carriage return alone. Short names such as Version and Author are followed by
    // two tabs to line up with the longer ones, and the empty product name leaves its line with
    // nothing after the tab.
    EXPECT_EQ(desktop::versionInfoMessage(about),
              std::string("Program Version Information:\r\rProduct:\t\rDescription:\t") + kDescription +
                  "\rExecutable:\ttest_help_ui\rDate/Time:\t" + date +
                  "\rVersion:\t\t" ZRML_PROJECT_VERSION "\rCopyright:\t" + kCopyright + "\rComments:\t" +
                  kComments + "\rAuthor:\t\tZorvelt RML developers");
}

TEST_F(AboutWindow, VersionInfoIsShownAsATableOfItsLines)
{
    // Five lines go in and five rows come out. A line without a tab fills both columns, and an
    // empty one becomes a row with a hard space. Otherwise the first run of tabs parts name from
    // value, so two tabs make no empty cell, and the later tab in "A\tB" stays in the value.
    // Markup characters are escaped.
    const QString html =
        versionInfoDisplayText("Title:\r\rProduct:\t\rVersion:\t\t1 <b> & 2\rAuthor:\t\tA\tB");
    EXPECT_TRUE(html.startsWith("<html><table"));
    EXPECT_EQ(html.count("<tr>"), 5);
    EXPECT_TRUE(html.contains("<td colspan=\"2\">Title:</td>"));
    EXPECT_TRUE(html.contains("<td colspan=\"2\">&nbsp;</td>"));
    EXPECT_TRUE(html.contains(">Product:</td><td></td>"));
    EXPECT_TRUE(html.contains(">Version:</td><td>1 &lt;b&gt; &amp; 2</td>"));
    EXPECT_TRUE(html.contains(">Author:</td><td>A\tB</td>"));
}

TEST_F(AboutWindow, OnlyTheFileNameIsUpperCased)
{
    // Gives nothing when the tool that builds the test libraries was missing; the test is then
    // skipped and not failed.
    const auto pe = peFile("single-translation.dll");
    if (!pe)
        GTEST_SKIP() << "x86_64-w64-mingw32-windres was not found at build time";
    TempDir dir;
    const std::string file = dir.file("Mixed-Case.dll");
    // The copy gets a name in mixed case, without which a changed case could not be told from an
    // unchanged one.
    std::filesystem::copy_file(*pe, file);
    TfrmAbout about(QString::fromStdString(file));
    // The version keeps its small letters in "Beta", so the capitals are confined to the file
    // name.
    EXPECT_EQ(desktop::programInfoMessage(about),
              "Program: MIXED-CASE.DLL - DCS: Zorvelt\nVersion: 2.2.0.7 Beta\nUser: " + userAtComputer() +
                  "\n\nAutomated RML configuration using 7-Zip tool.");
    const std::string info = desktop::versionInfoMessage(about);
    EXPECT_NE(
        info.find("\rProduct:\tZorvelt Test\rDescription:\tA test library\rExecutable:\tMixed-Case.dll\r"),
        std::string::npos);
    EXPECT_NE(info.find("\rComments:\tBuilt for the tests\rAuthor:\t\tTest Author"), std::string::npos);
}

TEST_F(AboutWindow, FailedReadKeepsTheLabelNamesAndShowsTheErrorOnce)
{
    TempDir dir;
    // An existing, readable file without a resource, so the failure comes from its content and not
    // from opening it.
    writeBytes(dir.file("plain.txt"), "no resource here");
    TfrmAbout about(QString::fromStdString(dir.file("plain.txt")));
    EXPECT_EQ(MessageBoxes::errors(),
              QStringList({"The specified image file did not contain a resource section."}));
    // The title names the running program and not the file that was asked for, so it is right even
    // after a failed read.
    EXPECT_EQ(about.windowTitle(), "About test_help_ui");
    // In the design each label's text is its own object name. A failed read must leave all of them
    // that way, without filling in some.
    for (QLabel* label : {about.lblProductname, about.lblVersion, about.lblFilename, about.lblDescription,
                          about.lblDate, about.lblCopyright, about.lblAuthor, about.lblComment})
        EXPECT_EQ(label->text(), label->objectName());
    // The message takes its version from the label and so carries the design text along.
    EXPECT_NE(desktop::programInfoMessage(about).find("\nVersion: lblVersion\n"), std::string::npos);
}

TEST_F(AboutWindow, DateTextHasTwoSecondResolutionAndIsWorkedOutAfresh)
{
    const auto pe = peFile("single-translation.dll");
    if (!pe)
        GTEST_SKIP() << "x86_64-w64-mingw32-windres was not found at build time";
    TempDir dir;
    const std::string file = dir.file("dated.dll");
    std::filesystem::copy_file(*pe, file);
    // File times are kept in steps of two seconds: 9 / 2 is 4, and 4 * 2 gives the 8 expected
    // below.
    test::setModified(file, test::localTime(2024, 3, 5, 14, 7, 9));
    TfrmAbout about(QString::fromStdString(file));
    EXPECT_EQ(about.lblDate->text(), dateTimeText({2024, 3, 5, 14, 7, 8}));
    // Makes sure that the text shows seconds at all; without them the line above would hold for 8
    // and 9 alike.
    EXPECT_NE(about.lblDate->text(), dateTimeText({2024, 3, 5, 14, 7, 9}));

    test::setModified(file, test::localTime(2024, 3, 6, 0, 0, 0));
    // At midnight exactly, the text is the date alone, without a time.
    const QString midnight = QLocale::system().toString(QDate(2024, 3, 6), QLocale::ShortFormat);
    // The file is looked at again on each call, so the new time shows here and in the message,
    // while the label keeps the text from when the window was created.
    EXPECT_EQ(about.ExeDateText(), midnight);
    EXPECT_NE(desktop::versionInfoMessage(about).find("\rDate/Time:\t" + midnight.toStdString() + "\r"),
              std::string::npos);
    EXPECT_EQ(about.lblDate->text(), dateTimeText({2024, 3, 5, 14, 7, 8}));
}

TEST_F(AboutWindow, OkButtonEndsTheModalShow)
{
    TfrmAbout about;
    // Fires as soon as the loop of exec() runs. Set up after exec() it would never be reached, as
    // exec() waits for the button.
    QTimer::singleShot(0, [&] { about.Button1->click(); });
    about.exec();
    EXPECT_FALSE(about.isVisible());
}

// Pictures for the documentation: ZRML_SCREENSHOT_DIR=<folder> test_help_ui
TEST_F(AboutWindow, Screenshots)
{
    const QByteArray dir = qgetenv("ZRML_SCREENSHOT_DIR");
    // An unset variable and an empty one both skip the test, so a normal run writes no files.
    if (dir.isEmpty())
        GTEST_SKIP() << "set ZRML_SCREENSHOT_DIR to write the screenshots";
    TfrmAbout about;
    // Shown without exec(), which would wait for a user; grab() only needs the widget to draw
    // itself. The two boxes below are handled in the same way.
    about.show();
    ASSERT_TRUE(about.grab().save(QString::fromLocal8Bit(dir) + "/about.png"));
    QMessageBox box(QMessageBox::NoIcon, "Test_help_ui",
                    versionInfoDisplayText(desktop::versionInfoMessage(about)), QMessageBox::Ok);
    box.show();
    ASSERT_TRUE(box.grab().save(QString::fromLocal8Bit(dir) + "/version-info.png"));
    QMessageBox info(QMessageBox::NoIcon, "Test_help_ui",
                     QString::fromStdString(desktop::programInfoMessage(about)), QMessageBox::Ok);
    info.show();
    ASSERT_TRUE(info.grab().save(QString::fromLocal8Bit(dir) + "/program-info.png"));
}

} // namespace
} // namespace zrml::test
