/*
 * Shows the fixed help text in a read-only box and passes showing and closing through the
 * presenter. setVisible() lets presenter_.FormShow() run before the window appears; done() only
 * asks presenter_.closeRequested(), and hideWindow() is the step that really closes. closeResult_
 * carries the dialog's result from the one to the other, and sizeKeeper_ corrects the outer size
 * once the frame is known.
 */
#include "ui/qt/help/uInstrRML.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "desktop/HelpText.h"
#include "desktop/WindowDesign.h"
#include "ui/qt/common/CodePageText.h"
#include "ui/qt/common/MessageBoxes.h"
#include "ui/qt/common/WindowGeometry.h"

namespace zrml::ui {

TfrmInstructions* frmInstructions = nullptr;

const std::array<const char*, 39>& TfrmInstructions::instructionLines()
{
    return desktop::instructionLines();
}

TfrmInstructions::TfrmInstructions(std::string settingsFile, QWidget* parent)
    : QDialog(parent), presenter_(*this, std::move(settingsFile))
{
    setObjectName("frmInstructions");
    setWindowTitle(QLatin1String(desktop::kInstructionsTitle));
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
    font.setFamilies({desktop::kInstructionsFont, "Carlito"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(desktop::kInstructionsFontPixels);
    lstInstructions->setFont(font);

    const desktop::OuterRect box = desktop::instructionsBox(desktop::kInstructionsDesignClientWidth,
                                                            desktop::kInstructionsDesignClientHeight);
    auto* layout = new QVBoxLayout(this);
    // The box's left and top also serve as right and bottom margins, so the text box grows with
    // the window.
    layout->setContentsMargins(box.left, box.top, box.left, box.top);
    // The window may be made as small as the user likes.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(lstInstructions);
    lstInstructions->setMinimumSize(0, 0);

    // No minimum; the sizes that the settings give are outer ones.
    sizeKeeper_ = new OuterSizeKeeper(this, QSize(), QSize());
    // The design's size and place hold until placeWindow() is called, and stay for each value
    // missing from the geometry it gets.
    resize(desktop::kInstructionsDesignClientWidth, desktop::kInstructionsDesignClientHeight);
    move(desktop::kInstructionsDesignLeft, desktop::kInstructionsDesignTop);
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

desktop::OuterRect TfrmInstructions::outerGeometry() const
{
    return sizeKeeper_->outerRect();
}

void TfrmInstructions::placeWindow(const desktop::SavedGeometry& geometry)
{
    // The ui:: is needed, as the member of the same name hides the free function. The keeper gets
    // the sizes too, to set them again once the frame is known.
    const auto [width, height] = ui::placeWindow(*this, geometry);
    sizeKeeper_->setOuterSize(width, height);
}

std::vector<desktop::OuterRect> TfrmInstructions::workAreas() const
{
    return screenWorkAreas();
}

void TfrmInstructions::hideWindow()
{
    // The base class's done() is named outright: this class's own would ask the presenter again.
    QDialog::done(closeResult_);
}

void TfrmInstructions::showErrorBox(const std::string& text)
{
    MessageBoxes::showError(parentWidget(), fromCodePage(text));
}

void TfrmInstructions::done(int result)
{
    // The result is stored first, because hideWindow() reads it and the presenter may call that
    // before closeRequested() returns.
    closeResult_ = result;
    presenter_.closeRequested();
}

void TfrmInstructions::setVisible(bool visible)
{
    // Only the change from hidden to shown runs FormShow(); a second show() leaves a window that
    // the user has moved where it is.
    if (visible && !isVisible()) {
        // A platform that frames a window when it is made gives its frame now.
        create();
        presenter_.FormShow();
    }
    QDialog::setVisible(visible);
}

void TfrmInstructions::keyPressEvent(QKeyEvent* event)
{
    // Escape would otherwise reach done() through QDialog's reject().
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zrml::ui
