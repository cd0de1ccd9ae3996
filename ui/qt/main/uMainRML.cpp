/*
 * Connects the main window's widgets to desktop::MainPresenter. User input such as menu items,
 * buttons, keys and drops is turned into plain values and passed to presenter_ inside
 * runGuarded(); the presenter acts through the view methods here, which change widgets, open
 * dialogs or place windows. Texts cross this border in the system's code page and become QString
 * on the way to Qt. The other windows may be missing: showing one then does nothing, except that
 * showReqModsDialog() answers as if cancelled.
 */
#include "ui/qt/main/uMainRML.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolButton>

#include "desktop/HelpText.h"
#include "desktop/MainLayout.h"
#include "desktop/MainMenu.h"
#include "ui/qt/common/ActivityLog.h"
#include "ui/qt/common/CodePageText.h"
#include "ui/qt/common/Controls.h"
#include "ui/qt/common/Fonts.h"
#include "ui/qt/common/Glyphs.h"
#include "ui/qt/common/GuardedApplication.h"
#include "ui/qt/common/MessageBoxes.h"
#include "ui/qt/common/WindowGeometry.h"
#include "ui/qt/help/uAboutRML.h"
#include "ui/qt/help/uInstrRML.h"
#include "ui/qt/reqmods/uReqModList.h"

namespace zrml::ui {

TfrmMainRML* frmMainRML = nullptr;

void AddLogLine(const std::string& text)
{
    // Text that comes before the window exists or after it is gone is dropped.
    if (frmMainRML)
        frmMainRML->presenter().addLogLine(text);
}

TfrmMainRML::TfrmMainRML(TfrmReqMods* reqMods, QWidget* parent) : QMainWindow(parent)
{
    setReqModsDialog(reqMods);
    setObjectName(QStringLiteral("frmMainRML"));
    setWindowTitle(QLatin1String(desktop::kMainWindowTitle));
    setFont(classicWindowFont());

    auto* central = new QWidget(this);
    setCentralWidget(central);
    // No layout object arranges the controls: eventFilter() waits for this widget's resizes and
    // calls layoutControls().
    central->installEventFilter(this);

    btnOpen = makeFlatSpeedButton(central, "btnOpen", desktop::kOpenHint, Glyph::Open);
    btnSave = makeFlatSpeedButton(central, "btnSave", desktop::kSaveHint, Glyph::Save);
    btnClear = makeFlatSpeedButton(central, "btnClear", desktop::kClearHint, Glyph::Clear);

    lstChanges = new QListWidget(central);
    lstChanges->setObjectName(QStringLiteral("lstChanges"));
    lstChanges->setFont(logFont());
    lstChanges->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Each line as wide as its text (a scroll bar shows the rest): uniform
    // sizes would cut every line to the width of the first one.
    lstChanges->setTextElideMode(Qt::ElideNone);
    lstChanges->setItemDelegate(new LogLineDelegate(lstChanges));
    lstChanges->setCursor(Qt::DragMoveCursor);
    lstChanges->setToolTip(QLatin1String(desktop::kLogHint));

    pnlSpecialControls = new QFrame(central);
    pnlSpecialControls->setObjectName(QStringLiteral("pnlSpecialControls"));
    pnlSpecialControls->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblTarvosk = new QLabel(QString::fromLatin1(desktop::kCreditLine), pnlSpecialControls);
    lblTarvosk->setObjectName(QStringLiteral("lblTarvosk"));
    lblTarvosk->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTarvosk->setCursor(Qt::WhatsThisCursor);
    lblTarvosk->setToolTip(QLatin1String(desktop::kCreditHint));
    // A QLabel has no clicked signal, so eventFilter() watches for the mouse button's release.
    lblTarvosk->installEventFilter(this);

    barStatus = new QStatusBar(this);
    barStatus->setObjectName(QStringLiteral("barStatus"));
    // A permanent label: status tips of menus and hints never replace it.
    statusLabel_ = new QLabel(barStatus);
    statusLabel_->setObjectName(QStringLiteral("lblStatusText"));
    // A mission's name is shown as it is, never read as markup.
    statusLabel_->setTextFormat(Qt::PlainText);
    barStatus->addPermanentWidget(statusLabel_, 1);
    setStatusBar(barStatus);

    menuBar()->setObjectName(QStringLiteral("mnuMain"));
    for (const desktop::Menu& m : desktop::mainMenu()) {
        QMenu* menu = menuBar()->addMenu(QLatin1String(m.caption));
        menu->setObjectName(QLatin1String(m.name));
        menu->setToolTipsVisible(true);
        for (const desktop::MenuItem& item : m.items) {
            QAction* a = item.separator() ? menu->addSeparator() : addMenuItem(menu, item.caption, item.hint);
            a->setObjectName(QLatin1String(item.name));
            a->setVisible(item.visible);
            if (!item.separator())
                connect(a, &QAction::triggered, this, [this, command = item.command] {
                    runGuarded([this, command] { presenter_.menuCommand(command); });
                });
        }
    }
    // The items are looked up by the object names set in the loop above. A name that
    // desktop::mainMenu() does not have gives null, so a rename there must be made here too;
    // enableControl() uses mnuExit without a test.
    mnuFile = findChild<QMenu*>(QStringLiteral("mnuFile"));
    mnuHelp = findChild<QMenu*>(QStringLiteral("mnuHelp"));
    mnuOpen = findChild<QAction*>(QStringLiteral("mnuOpen"));
    N1 = findChild<QAction*>(QStringLiteral("N1"));
    mnuSaveLog = findChild<QAction*>(QStringLiteral("mnuSaveLog"));
    mnuClear = findChild<QAction*>(QStringLiteral("mnuClear"));
    mnuInstructions = findChild<QAction*>(QStringLiteral("mnuInstructions"));
    mnuAbout = findChild<QAction*>(QStringLiteral("mnuAbout"));
    mnuInfo = findChild<QAction*>(QStringLiteral("mnuInfo"));
    mnuExit = findChild<QAction*>(QStringLiteral("mnuExit"));

    auto on = [this](QToolButton* button, void (desktop::MainPresenter::*handler)()) {
        connect(button, &QToolButton::clicked, this,
                [this, handler] { runGuarded([this, handler] { (presenter_.*handler)(); }); });
    };
    on(btnOpen, &desktop::MainPresenter::btnOpenClick);
    on(btnSave, &desktop::MainPresenter::btnSaveClick);
    on(btnClear, &desktop::MainPresenter::btnClearClick);

    // Key preview: the window sees every key before the focused control does.
    qApp->installEventFilter(this);

    // The minimum is an outer size; until the frame is known, the design's
    // own frame (the difference of its client and minimum widths) is assumed.
    sizeKeeper_ =
        new OuterSizeKeeper(this, QSize(desktop::kMainMinOuterWidth, desktop::kMainMinOuterHeight),
                            QSize(desktop::kMainMinOuterWidth - desktop::kMainDesignClientWidth, 0));
    // The design's client height leaves out the menu bar, whereas a QMainWindow's own height
    // includes it.
    resize(desktop::kMainDesignClientWidth,
           desktop::kMainDesignClientHeight + menuBar()->sizeHint().height());
    move(desktop::kMainDesignLeft, desktop::kMainDesignTop);
}

TfrmMainRML::~TfrmMainRML()
{
    // The override cursor belongs to the application, so it would outlive a window destroyed while
    // busy.
    if (busy_)
        QApplication::restoreOverrideCursor();
    // Only the window that the pointer names clears it; AddLogLine() then finds null, not a
    // destroyed window.
    if (frmMainRML == this)
        frmMainRML = nullptr;
}

void TfrmMainRML::setReqModsDialog(TfrmReqMods* dialog)
{
    // Window and presenter must have the same dialog: the window shows and places it, the
    // presenter gets its model. Null takes both away.
    reqMods_ = dialog;
    presenter_.setReqMods(dialog ? &dialog->model() : nullptr);
}

void TfrmMainRML::addLogLine(const std::string& line)
{
    lstChanges->addItem(fromCodePage(line));
}

void TfrmMainRML::clearLog()
{
    lstChanges->clear();
}

int TfrmMainRML::logLineCount() const
{
    return lstChanges->count();
}

std::vector<std::string> TfrmMainRML::logLines() const
{
    return ui::logLines(*lstChanges);
}

std::string TfrmMainRML::statusText() const
{
    return toCodePage(statusLabel_->text());
}

void TfrmMainRML::setStatusText(const std::string& text)
{
    statusLabel_->setText(fromCodePage(text));
}

void TfrmMainRML::beep()
{
    QApplication::beep();
}

void TfrmMainRML::showMessage(const std::string& text)
{
    MessageBoxes::showMessage(this, fromCodePage(text));
}

void TfrmMainRML::showTable(const std::vector<desktop::MessageRow>& rows)
{
    MessageBoxes::showTable(this, rows);
}

void TfrmMainRML::showErrorBox(const std::string& text)
{
    MessageBoxes::showError(this, fromCodePage(text));
}

int TfrmMainRML::showReqModsDialog()
{
    return reqMods_ ? reqMods_->showModal() : int(zrml::mrCancel);
}

std::vector<desktop::OuterRect> TfrmMainRML::workAreas() const
{
    return screenWorkAreas();
}

void TfrmMainRML::setCurrentLogLine(int index)
{
    // Moves the focus mark only: the selection of a multi-select list stays.
    QListWidgetItem* item = lstChanges->item(index);
    // An index outside 0 to logLineCount() - 1 gives null and is ignored, so an empty log needs no
    // special case.
    if (!item)
        return;
    lstChanges->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    lstChanges->scrollToItem(item);
}

void TfrmMainRML::enableControl(zrml::RunControl control, bool enabled)
{
    // Exit acts on the menu item, the others on the speed buttons; the other menu items are not
    // touched here. btnSave takes whatever is neither Exit, Open nor Clear, so a new RunControl
    // value needs a branch of its own.
    if (control == zrml::RunControl::Exit)
        mnuExit->setEnabled(enabled);
    else
        (control == zrml::RunControl::Open    ? btnOpen
         : control == zrml::RunControl::Clear ? btnClear
                                              : btnSave)
            ->setEnabled(enabled);
}

void TfrmMainRML::setBusyCursor(bool busy)
{
    // Override cursors form a stack. Two calls with true would push two, and one call with false
    // would then leave the wait cursor on; this test keeps it to one push and one pop.
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

std::string TfrmMainRML::chooseFile(const desktop::OpenRequest& request)
{
    // Qt wants one text with the filters joined by two semicolons, each with its patterns in
    // brackets: a text "Text files" with the pattern "*.txt" becomes "Text files (*.txt)". A
    // cancelled dialog gives an empty string.
    QStringList filters;
    for (const desktop::FileFilter& f : desktop::kOpenFilters)
        filters << QStringLiteral("%1 (%2)").arg(QLatin1String(f.text), QLatin1String(f.pattern));
    return toCodePage(FileDialogs::getOpenFileName(this, fromCodePage(request.title), filters.join(u";;"),
                                                   fromCodePage(request.folder)));
}

void TfrmMainRML::showAboutWindow()
{
    if (about_)
        about_->exec();
}

void TfrmMainRML::showInstructionsWindow()
{
    // exec() goes through TfrmInstructions::setVisible(), which runs that window's FormShow()
    // before it appears.
    if (instructions_)
        instructions_->exec();
}

desktop::OuterRect TfrmMainRML::outerGeometry(desktop::GeometryOf window) const
{
    if (window == desktop::GeometryOf::Main)
        return sizeKeeper_->outerRect();
    // A dialog never shown has its design frame around its client area.
    return reqMods_ ? reqMods_->sizeKeeper()->outerRect() : desktop::OuterRect{};
}

void TfrmMainRML::placeWindow(desktop::GeometryOf window, const desktop::SavedGeometry& geometry)
{
    if (window == desktop::GeometryOf::Main) {
        // The window takes the sizes now, and the keeper sets them again once the frame is known.
        // For the other window the same is done, or nothing when there is no dialog.
        const auto [width, height] = ui::placeWindow(*this, geometry);
        sizeKeeper_->setOuterSize(width, height);
    } else if (reqMods_) {
        const auto [width, height] = ui::placeWindow(*reqMods_, geometry);
        reqMods_->sizeKeeper()->setOuterSize(width, height);
    }
}

bool TfrmMainRML::isKeyPreviewTarget(QObject* watched, const QEvent* keyPress) const
{
    // A key goes first to the focused control of the active window (or to the
    // window itself), then up through the control's parents: the preview acts
    // on the first of these deliveries only.
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // Native window objects get key events too but are no widgets, so the cast gives null for
    // them. The window() test leaves out keys typed in dialogs, which are windows of their own.
    // firstPreviewOf() comes last, so that it is asked only about deliveries to this window.
    return widget && widget->window() == this && GuardedApplication::firstPreviewOf(keyPress);
}

bool TfrmMainRML::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application, so events of other objects arrive here too and each case
    // must test watched. The central widget and the credit label have it installed as well and can
    // pass an event twice: layoutControls() gives the same result again, and a handled click
    // returns true, which stops the second pass.
    switch (event->type()) {
    case QEvent::KeyPress:
        if (isKeyPreviewTarget(watched, event)) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Letters become their upper-case code with or without Shift, so C gives 67; any other
            // key gives 0 and still goes to the presenter.
            const int code =
                key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z ? 'A' + (key->key() - Qt::Key_A) : 0;
            const bool ctrl = key->modifiers() & Qt::ControlModifier,
                       alt = key->modifiers() & Qt::AltModifier;
            runGuarded([&] { presenter_.FormKeyDown(code, ctrl, alt); });
        }
        return false; // the key goes on to the focused control
    case QEvent::Resize:
        if (watched == centralWidget())
            layoutControls();
        break;
    case QEvent::MouseButtonRelease:
        // The release counts as a click only inside the label, so a user can press, drag off and
        // let go without effect.
        if (watched == lblTarvosk && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            lblTarvosk->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            runGuarded([this] { presenter_.lblTarvoskClick(); });
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMainRML::closeEvent(QCloseEvent* event)
{
    // The Exit item, the close box and Alt+F4 all arrive here; a window that
    // is already closed is not written again.
    bool close = true;
    // A hidden window is closed without asking; for a visible one the presenter may answer false,
    // and ignore() then keeps it open.
    if (isVisible())
        runGuarded([&] { close = presenter_.closeRequested(); });
    close ? event->accept() : event->ignore();
}

void TfrmMainRML::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A spontaneous show event comes from the window system, as when a minimised window is
    // restored; FormShow() is not run again for it.
    if (!event->spontaneous())
        runGuarded([this] { presenter_.FormShow(); });
}

void TfrmMainRML::dragEnterEvent(QDragEnterEvent* event)
{
    // Links that name no local file are taken too: the drop then tells the
    // user that it wants one mission file.
    const QMimeData* mime = event->mimeData();
    if (mime && mime->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrmMainRML::dropEvent(QDropEvent* event)
{
    const std::vector<desktop::DroppedName> names = droppedNames(event->mimeData());
    // The drop is accepted whatever the names are; filesDropped() gets them all to judge.
    event->acceptProposedAction();
    runGuarded([&] { presenter_.filesDropped(names); });
}

void TfrmMainRML::layoutControls()
{
    const QWidget* area = centralWidget();
    const desktop::MainLayout l =
        desktop::mainLayout(area->width(), area->height(), lblTarvosk->sizeHint().width());
    const auto place = [](QWidget* control, const desktop::OuterRect& r) {
        control->setGeometry(r.left, r.top, r.width, r.height);
    };
    place(btnOpen, l.open);
    place(btnSave, l.save);
    place(btnClear, l.clear);
    place(lstChanges, l.log);
    place(pnlSpecialControls, l.panel);
    // This rectangle is relative to pnlSpecialControls, the label's parent; the ones above are
    // relative to the central widget.
    place(lblTarvosk, l.credit);
}

} // namespace zrml::ui
