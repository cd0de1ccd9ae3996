/*
 * Runs the modal dialog in which entries are ticked for removal, keeping the list widget and
 * model_ in step. A tick in the list goes to the model through itemChanged; the model answers
 * through its changed callback, and showModel then updates the list with its signals held back, so
 * the two can't feed each other. List rows double as model indexes in both directions. Button
 * clicks and mouse releases go to the inherited handlers, and closeWith ends the event loop that
 * showModal started.
 */
#include "ui/qt/reqmods/uReqModList.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "core/RunHost.h"
#include "desktop/WindowDesign.h"
#include "ui/qt/common/CodePageText.h"
#include "ui/qt/common/Fonts.h"
#include "ui/qt/common/Glyphs.h"
#include "ui/qt/common/WindowGeometry.h"

namespace zrml::ui {

TfrmReqMods* frmReqMods = nullptr;

namespace {

TSpeedButton* makeButton(QWidget* parent, const char* name, const desktop::ButtonText& text, Glyph glyph)
{
    auto* b = new TSpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QLatin1String(text.caption));
    b->setToolTip(QLatin1String(text.hint));
    b->setIcon(glyphIcon(glyph));
    return b;
}

void place(QWidget* control, const desktop::OuterRect& r)
{
    control->setGeometry(r.left, r.top, r.width, r.height);
}

} // namespace

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    // Clicking must not move the keyboard focus, so the list keeps it and the space bar goes on
    // ticking entries.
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
    // Pressed, icon and text both move one pixel right and down. In a button 26 high, a 16-pixel
    // icon sits at x 7, y 5; right() is then 22, the last column inside the icon, so the text
    // starts at 22 + 1 + 7 = 30.
    const QRect iconRect(kMargin + shift, (height() - is.height()) / 2 + shift, is.width(), is.height());
    icon().paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QRect textRect(iconRect.right() + 1 + kSpacing, shift, width() - iconRect.right() - 1 - kSpacing,
                         height());
    style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text(), QPalette::ButtonText);
}

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent)
{
    // The row number serves as the model's index, so a sorted list would tick the wrong entries.
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

bool TCheckListBox::viewportEvent(QEvent* event)
{
    // The base class goes first: it toggles the tick and emits itemChanged, so the model has the
    // new state when mouseUp arrives.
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
    setWindowTitle(QLatin1String(desktop::kReqModsTitle));
    setFont(classicWindowFont());
    setSizeGripEnabled(false);

    lblTitle = new QLabel(QLatin1String(desktop::kReqModsHeading), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    chkReqMods = new TCheckListBox(this);
    chkReqMods->setObjectName(QStringLiteral("chkReqMods"));
    btnSelectAll = makeButton(this, "btnSelectAll", desktop::kSelectAllButton, Glyph::SelectAll);
    btnUnselectAll = makeButton(this, "btnUnselectAll", desktop::kUnselectAllButton, Glyph::UnselectAll);
    btnRemoveSelected = makeButton(this, "btnRemoveSelected", desktop::kRemoveSelectedButton, Glyph::Remove);
    btnDoNotChange = makeButton(this, "btnDoNotChange", desktop::kDoNotChangeButton, Glyph::Keep);
    btnRemoveSelected->setEnabled(false);

    connect(btnSelectAll, &QToolButton::clicked, this, [this] { btnSelectAllClick(); });
    connect(btnUnselectAll, &QToolButton::clicked, this, [this] { btnUnselectAllClick(); });
    connect(btnRemoveSelected, &QToolButton::clicked, this, [this] { btnRemoveSelectedClick(); });
    connect(btnDoNotChange, &QToolButton::clicked, this, [this] { btnDoNotChangeClick(); });
    connect(chkReqMods, &TCheckListBox::mouseUp, this, [this] { chkReqModsMouseUp(); });
    // A tick made in the list (mouse or space bar) goes to the model.
    connect(chkReqMods, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // itemChanged reports changes made by code too, which is why showModel blocks it while
        // writing ticks.
        model_.setChecked(chkReqMods->row(item), item->checkState() == Qt::Checked);
    });
    model_.changed = [this](bool entriesChanged) { showModel(entriesChanged); };

    // The minimum is an outer size; until the frame is known, the design's
    // own frame (its outer minimum less its client area) is assumed.
    sizeKeeper_ =
        new OuterSizeKeeper(this, QSize(desktop::kReqModsMinOuterWidth, desktop::kReqModsMinOuterHeight),
                            QSize(desktop::kReqModsMinOuterWidth - desktop::kReqModsDesignClientWidth,
                                  desktop::kReqModsMinOuterHeight - desktop::kReqModsDesignClientHeight));
    // A hidden widget gets its resize event when it is shown, so layoutControls is called by hand
    // below to place the controls before that.
    resize(desktop::kReqModsDesignClientWidth, desktop::kReqModsDesignClientHeight);
    move(desktop::kReqModsDesignLeft, desktop::kReqModsDesignTop);
    layoutControls();
    chkReqMods->setFocus();
}

void TfrmReqMods::showModel(bool entriesChanged)
{
    // Without this, setCheckState below would emit itemChanged and write back into the model while
    // it is being shown. The block lifts on return.
    const QSignalBlocker quiet(chkReqMods);
    if (entriesChanged) {
        chkReqMods->clear();
        for (const auto& entry : model_.entries()) {
            auto* item = new QListWidgetItem(fromCodePage(entry.name), chkReqMods);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // Set even when unticked: an item with no check state shows no box, yet checkState()
            // reads as Unchecked, so the loop below would pass it over.
            item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    // With the entries unchanged, this loop alone brings the ticks up to date, and the current row
    // survives because the items are not rebuilt.
    for (int i = 0; i < chkReqMods->count(); ++i) {
        const Qt::CheckState state = model_.checked(i) ? Qt::Checked : Qt::Unchecked;
        if (chkReqMods->item(i)->checkState() != state)
            chkReqMods->item(i)->setCheckState(state);
    }
    btnRemoveSelected->setEnabled(model_.removeEnabled());
}

int TfrmReqMods::showModal()
{
    // Drops the answer of an earlier show. Closing the window by other means rejects the dialog,
    // and QDialog's Rejected is 0 as well.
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
    const desktop::ReqModsLayout l = desktop::reqModsLayout(width(), height());
    place(lblTitle, l.title);
    // Must follow place, which would overwrite the fitted size.
    lblTitle->adjustSize(); // as high as its font needs
    place(chkReqMods, l.list);
    place(btnSelectAll, l.selectAll);
    place(btnUnselectAll, l.unselectAll);
    place(btnRemoveSelected, l.removeSelected);
    place(btnDoNotChange, l.doNotChange);
}

} // namespace zrml::ui
