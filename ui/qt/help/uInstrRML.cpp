#include "ui/qt/help/uInstrRML.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <exception>

#include "desktop/HelpText.h"
#include "settings/IniFile.h"
#include "settings/SettingsLocation.h"
#include "ui/qt/common/CodePageText.h"
#include "ui/qt/common/MessageBoxes.h"
#include "ui/qt/common/WindowGeometry.h"

namespace zrml::ui {

TfrmInstructions* frmInstructions = nullptr;

namespace {

const char* const kSection = "INSTR";

} // namespace

const std::array<const char*, 39>& TfrmInstructions::instructionLines()
{
    return desktop::instructionLines();
}

TfrmInstructions::TfrmInstructions(std::string settingsFile, QWidget* parent)
    : QDialog(parent), settingsFile_(std::move(settingsFile))
{
    setObjectName("frmInstructions");
    setWindowTitle("Instructions");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    lstInstructions = new QPlainTextEdit(this);
    lstInstructions->setObjectName("lstInstructions");
    lstInstructions->setReadOnly(true);
    lstInstructions->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    lstInstructions->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lstInstructions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lstInstructions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font;
    font.setFamilies({"Calibri", "Carlito"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    lstInstructions->setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    // The window may be made as small as the user likes.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(lstInstructions);
    lstInstructions->setMinimumSize(0, 0);

    resize(kDesignClientWidth, kDesignClientHeight);
    move(kDesignLeft, kDesignTop);
    FormCreate();
}

void TfrmInstructions::FormCreate()
{
    for (const char* line : instructionLines())
        lstInstructions->appendPlainText(QString::fromLatin1(line));
    // The reader starts at the title, not at the last line appended.
    lstInstructions->moveCursor(QTextCursor::Start);
    lstInstructions->verticalScrollBar()->setValue(0);
}

void TfrmInstructions::FormShow()
{
    const TIniFile ini(settingsFile_);
    readGeometry(ini, kSection, *this);
}

void TfrmInstructions::FormClose()
{
    TIniFile ini(settingsFile_);
    writeGeometry(ini, kSection, *this);
}

void TfrmInstructions::done(int result)
{
    // A settings file that cannot be written must not keep the window open:
    // it closes, and the user is told which file failed.
    QString error;
    try {
        FormClose();
    } catch (const std::exception& e) {
        error = fromCodePage(e.what());
    }
    QDialog::done(result);
    if (!error.isEmpty() && zrml::firstWriteFailureOf(settingsFile_))
        MessageBoxes::showError(parentWidget(), error);
}

void TfrmInstructions::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmInstructions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

} // namespace zrml::ui
