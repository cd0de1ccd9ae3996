#include "ui/qt/reqmods/uReqModList.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "core/RunHost.h"
#include "ui/qt/common/CodePageText.h"
#include "ui/qt/common/Fonts.h"
#include "ui/qt/common/Glyphs.h"

namespace zrml::ui {

TfrmReqMods* frmReqMods = nullptr;

namespace {

TSpeedButton* makeButton(QWidget* parent, const char* name, const char* caption, const char* hint,
                         Glyph glyph, QRect geometry)
{
    auto* b = new TSpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QLatin1String(caption));
    b->setToolTip(QLatin1String(hint));
    b->setIcon(glyphIcon(glyph));
    b->setGeometry(geometry);
    return b;
}

} // namespace

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(16, 16));
}

void TSpeedButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton panel;
    panel.initFrom(this);
    panel.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    p.drawPrimitive(QStyle::PE_PanelButtonCommand, panel);

    const int shift = isDown() ? 1 : 0;
    const QSize is = iconSize();
    const QRect iconRect(kMargin + shift, (height() - is.height()) / 2 + shift, is.width(), is.height());
    icon().paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QRect textRect(iconRect.right() + 1 + kSpacing, shift, width() - iconRect.right() - 1 - kSpacing,
                         height());
    style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text(), QPalette::ButtonText);
}

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent)
{
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

bool TCheckListBox::viewportEvent(QEvent* event)
{
    const bool handled = QListWidget::viewportEvent(event);
    if (event->type() == QEvent::MouseButtonRelease)
        emit mouseUp();
    return handled;
}

TfrmReqMods::TfrmReqMods(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReqMods"));
    // A title bar without any button: no system menu, close, minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("RML Configuration"));
    setFont(classicWindowFont());
    setSizeGripEnabled(false);

    lblTitle = new QLabel(QStringLiteral("Active entries in the Required Modules List (RML)"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->move(16, 16);
    lblTitle->adjustSize();

    chkReqMods = new TCheckListBox(this);
    chkReqMods->setObjectName(QStringLiteral("chkReqMods"));
    chkReqMods->setGeometry(16, 32, 298, 155);

    btnSelectAll = makeButton(this, "btnSelectAll", "Select All", "Select all RML entries", Glyph::SelectAll,
                              QRect(16, 194, 105, 25));
    btnUnselectAll = makeButton(this, "btnUnselectAll", "Unselect All", "Unselect all RML entries",
                                Glyph::UnselectAll, QRect(208, 194, 105, 25));
    btnRemoveSelected =
        makeButton(this, "btnRemoveSelected", "Remove Selected", "Remove the selected entries from the RML",
                   Glyph::Remove, QRect(16, 242, 129, 33));
    btnDoNotChange = makeButton(this, "btnDoNotChange", "Do Not Change", "Do not make changes to the RML",
                                Glyph::Keep, QRect(184, 242, 129, 33));
    btnRemoveSelected->setEnabled(false);

    connect(btnSelectAll, &QToolButton::clicked, this, [this] { btnSelectAllClick(); });
    connect(btnUnselectAll, &QToolButton::clicked, this, [this] { btnUnselectAllClick(); });
    connect(btnRemoveSelected, &QToolButton::clicked, this, [this] { btnRemoveSelectedClick(); });
    connect(btnDoNotChange, &QToolButton::clicked, this, [this] { btnDoNotChangeClick(); });
    connect(chkReqMods, &TCheckListBox::mouseUp, this, [this] { chkReqModsMouseUp(); });
    // A tick made in the list (mouse or space bar) goes to the model.
    connect(chkReqMods, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        model_.setChecked(chkReqMods->row(item), item->checkState() == Qt::Checked);
    });
    model_.changed = [this](bool entriesChanged) { showModel(entriesChanged); };

    // The design's outer minimum (351 x 331) is exactly the design client area plus the frame.
    setMinimumSize(kDesignClientSize);
    resize(kDesignClientSize);
    move(584, 291);
    chkReqMods->setFocus();
}

void TfrmReqMods::showModel(bool entriesChanged)
{
    const QSignalBlocker quiet(chkReqMods);
    if (entriesChanged) {
        chkReqMods->clear();
        for (const auto& entry : model_.entries()) {
            auto* item = new QListWidgetItem(fromCodePage(entry.name), chkReqMods);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    for (int i = 0; i < chkReqMods->count(); ++i) {
        const Qt::CheckState state = model_.checked(i) ? Qt::Checked : Qt::Unchecked;
        if (chkReqMods->item(i)->checkState() != state)
            chkReqMods->item(i)->setCheckState(state);
    }
    btnRemoveSelected->setEnabled(model_.removeEnabled());
}

int TfrmReqMods::showModal()
{
    setResult(0);
    chkReqMods->setFocus();
    return exec();
}

void TfrmReqMods::keyPressEvent(QKeyEvent* event)
{
    // No default and no cancel button: Enter and Escape leave the dialog open.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TfrmReqMods::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutControls();
}

void TfrmReqMods::layoutControls()
{
    // Distances to the right and bottom edges as designed for the 335 x 292 client area.
    const int w = width();
    const int h = height();
    chkReqMods->setGeometry(16, 32, w - 16 - 21, h - 32 - 105);
    btnSelectAll->move(16, h - 98);
    btnUnselectAll->move(w - 127, h - 98);
    btnRemoveSelected->move(16, h - 50);
    btnDoNotChange->move(w - 151, h - 50);
}

} // namespace zrml::ui
