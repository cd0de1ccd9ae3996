#pragma once
// The About window: what the program's version resource says, beside a
// picture. Its labels, filled once when it is created, are the program's only
// source of version texts; it also makes the texts of the program-info and
// version-information messages.
#include <QCoreApplication>
#include <QDialog>
#include <QString>
#include <string>

#include "desktop/HelpText.h"
#include "platform/FileTimes.h"

class QFrame;
class QLabel;
class QPushButton;

namespace zrml::ui {

class TfrmAbout : public QDialog, public desktop::ProgramFacts {
    Q_OBJECT
public:
    // exeFileName is the executable whose version resource and date are shown;
    // the program passes its own.
    explicit TfrmAbout(const QString& exeFileName = QCoreApplication::applicationFilePath(),
                       QWidget* parent = nullptr);

    QFrame* Panel1;
    QPushButton* Button1;
    QLabel* lblProductname;
    QLabel* lblVersion;
    QLabel* lblFilename;
    QLabel* lblDescription;
    QLabel* lblDate;
    QLabel* lblCopyright;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* lblAuthor;
    QLabel* lblComment;
    QLabel* Img_Quend;

    // 8-bit texts in the system's code page.
    std::string GetExeFileName() const; // without folder, with extension
    // The executable's last-write time as the user's short date and long time.
    QString ExeDateText() const;

    // ProgramFacts, for the main window's presenter
    std::string exeFileName() const override { return GetExeFileName(); }
    std::string exeDateText() const override;
    std::string labelText(desktop::AboutLabel label) const override;

public slots:
    void Button1Click();

protected:
    void FormCreate();
    void showEvent(QShowEvent* event) override;
    // The OK button closes the window (Enter presses it), Escape does not.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    QLabel* label(desktop::AboutLabelId id);

    QString FExeFileName;
};

// The version-information message as the message box shows it: a table of
// its lines, so that each value starts at the same place in any font; a tab
// run separates the caption from the value. The message itself is unchanged.
QString versionInfoDisplayText(const std::string& message);

// A local date and time as the user's short date, a blank and the user's long
// time; only the date when the time is exactly midnight.
QString dateTimeText(const platform::LocalDateTime& t);

// The program's one About window, made at start-up.
extern TfrmAbout* frmAbout;

} // namespace zrml::ui
