#pragma once
// Modal message boxes and the open dialog behind one seam, so that tests can
// answer them in advance instead of waiting for a person.
#include <QString>
#include <QStringList>
#include <vector>

#include "desktop/HelpText.h"

class QWidget;

namespace zrml::ui {

class MessageBoxes {
public:
    // A message with an OK button; its text is plain text, never markup.
    static void showMessage(QWidget* parent, const QString& text);
    // A message whose rows are shown as a table (tableText below).
    static void showTable(QWidget* parent, const std::vector<desktop::MessageRow>& rows);
    // An error message with an OK button, in plain text too.
    static void showError(QWidget* parent, const QString& text);

    // In test mode no box opens: each text is recorded and answered with OK.
    static void setTestMode(bool on);
    static bool testMode();
    static QStringList messages(); // texts of showMessage and showTable, in order
    static QStringList errors();   // texts of showError, in order
    static QWidget* lastParent();  // the window the latest box stood over
    static void clearRecorded();
};

class FileDialogs {
public:
    // The open dialog, started in `folder` (empty: the platform's choice), new
    // at each showing, so typing goes to its file-name field. The filter's
    // patterns select the files but are not shown beside their names. A
    // typed name of a file that does not exist is given as it is (the run
    // then says what is wrong with it). An empty text when the user cancels.
    static QString getOpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                   const QString& folder = QString());

    // The answer of the next open dialog (an empty text cancels it). While one is
    // set, no dialog opens; the title, filter and folder asked for are recorded.
    static void setNextFileName(const QString& fileName);
    // Drops an answer that no dialog took, so the next one opens.
    static void clearNextFileName();
    static QString lastTitle();
    static QString lastFilter();
    static QString lastFolder();
};

// A message's rows as a message box shows them: a table, so that each value
// starts at the same place in any font.
QString tableText(const std::vector<desktop::MessageRow>& rows);

// The application's title as the desktop shows it: the executable's name up to
// its first dot, every character after the first in lower case.
QString applicationTitle();

} // namespace zrml::ui
