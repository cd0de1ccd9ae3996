#include "ui/qt/common/MessageBoxes.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <optional>

#include "desktop/HelpText.h"
#include "ui/qt/common/CodePageText.h"

namespace zrml::ui {

namespace {
bool g_testMode = false;
QStringList g_messages;
QStringList g_errors;
QPointer<QWidget> g_lastParent;
std::optional<QString> g_nextFileName;
QString g_lastTitle;
QString g_lastFilter;
QString g_lastFolder;

} // namespace

QString tableText(const std::vector<desktop::MessageRow>& rows)
{
    QString html = QStringLiteral("<html><table cellspacing=\"0\" cellpadding=\"0\">");
    for (const desktop::MessageRow& row : rows) {
        const QString caption = fromCodePage(row.caption);
        if (row.wholeRow)
            html += QStringLiteral("<tr><td colspan=\"2\">%1</td></tr>")
                        .arg(caption.isEmpty() ? QStringLiteral("&nbsp;") : caption.toHtmlEscaped());
        else
            html += QStringLiteral("<tr><td style=\"padding-right:12px\">%1</td><td>%2</td></tr>")
                        .arg(caption.toHtmlEscaped(), fromCodePage(row.value).toHtmlEscaped());
    }
    return html + QStringLiteral("</table></html>");
}

QString applicationTitle()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QString::fromStdString(desktop::applicationTitle(name.toStdString()));
}

namespace {

void showBox(QMessageBox::Icon icon, QWidget* parent, const QString& text, Qt::TextFormat format)
{
    if (g_testMode) {
        (icon == QMessageBox::Critical ? g_errors : g_messages) << text;
        g_lastParent = parent;
        return;
    }
    QMessageBox box(icon, applicationTitle(), QString(), QMessageBox::Ok, parent);
    box.setTextFormat(format);
    box.setText(text);
    box.exec();
}

} // namespace

void MessageBoxes::showMessage(QWidget* parent, const QString& text)
{
    showBox(QMessageBox::NoIcon, parent, text, Qt::PlainText);
}

void MessageBoxes::showTable(QWidget* parent, const std::vector<desktop::MessageRow>& rows)
{
    showBox(QMessageBox::NoIcon, parent, tableText(rows), Qt::RichText);
}

void MessageBoxes::showError(QWidget* parent, const QString& text)
{
    showBox(QMessageBox::Critical, parent, text, Qt::PlainText);
}

void MessageBoxes::setTestMode(bool on)
{
    g_testMode = on;
}

bool MessageBoxes::testMode()
{
    return g_testMode;
}

QStringList MessageBoxes::messages()
{
    return g_messages;
}

QWidget* MessageBoxes::lastParent()
{
    return g_lastParent;
}

QStringList MessageBoxes::errors()
{
    return g_errors;
}

void MessageBoxes::clearRecorded()
{
    g_messages.clear();
    g_errors.clear();
}

QString FileDialogs::getOpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                     const QString& folder)
{
    g_lastTitle = title;
    g_lastFilter = filter;
    g_lastFolder = folder;
    if (g_nextFileName) {
        QString answer = *g_nextFileName;
        g_nextFileName.reset();
        return answer;
    }
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void FileDialogs::setNextFileName(const QString& fileName)
{
    g_nextFileName = fileName;
}

void FileDialogs::clearNextFileName()
{
    g_nextFileName.reset();
}

QString FileDialogs::lastTitle()
{
    return g_lastTitle;
}

QString FileDialogs::lastFilter()
{
    return g_lastFilter;
}

QString FileDialogs::lastFolder()
{
    return g_lastFolder;
}

} // namespace zrml::ui
