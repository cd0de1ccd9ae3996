/*
 * Builds the main window and carries its clicks, keys and dropped files to the mission run. A
 * chosen or dropped file is recorded in state_ and goes to ProcessMission, which hands state_ and
 * the window itself to the run; methods such as addLogLine, setStatusText and setControlEnabled
 * let the window be driven from there. FormCreate loads the settings into state_, FormShow sizes
 * the mod window at the first show, and FormClose writes the settings back. Handlers run under
 * runGuarded, so that their errors end in a message box.
 */
#include "ui/main/uMainRML.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>

#include "platform/Registry.h"
#include "run/EngineSetting.h"
#include "run/MissionRun.h"
#include "run/SaveLog.h"
#include "settings/IniFile.h"
#include "settings/SettingsLocation.h"
#include "sevenzip/Locator.h"
#include "text/Paths.h"
#include "ui/common/ActivityLog.h"
#include "ui/common/CodePageText.h"
#include "ui/common/Fonts.h"
#include "ui/common/Glyphs.h"
#include "ui/common/GuardedApplication.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/WindowGeometry.h"
#include "ui/help/uAboutRML.h"
#include "ui/help/uInstrRML.h"
#include "ui/reqmods/uReqModList.h"
#include "ui/shared/HelpText.h"

namespace zrml::ui {

// The constructor does not set this; the destructor clears it if it points at the dying window.
TfrmMainRML* frmMainRML = nullptr;

namespace {

QToolButton* makeSpeedButton(QWidget* parent, const char* name, const char* hint, Glyph glyph)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QLatin1String(hint));
    b->setAutoRaise(true);
    // A click leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(glyphIcon(glyph));
    b->setIconSize(QSize(glyphSize(glyph), glyphSize(glyph)));
    // layoutControls counts on this 25-pixel size when it places the buttons.
    b->resize(25, 25);
    return b;
}

QAction* addItem(QMenu* menu, const char* name, const char* caption, const char* hint)
{
    QAction* a = menu->addAction(QLatin1String(caption));
    a->setObjectName(QLatin1String(name));
    // With an empty hint the status tip stays empty and Qt uses the caption as the tool tip.
    if (*hint) {
        a->setToolTip(QLatin1String(hint));
        a->setStatusTip(QLatin1String(hint));
    }
    return a;
}

} // namespace

void AddLogLine(const std::string& text)
{
    // A line that comes while no main window is registered is dropped.
    if (frmMainRML)
        frmMainRML->addLogLine(text);
}

// Builds the controls and connections only; the settings are read later, in FormCreate. reqMods
// may be null: the methods that use it test it first.
TfrmMainRML::TfrmMainRML(TfrmReqMods* reqMods, QWidget* parent) : QMainWindow(parent), reqMods_(reqMods)
{
    setObjectName(QStringLiteral("frmMainRML"));
    setWindowTitle(QStringLiteral("Zorvelt for DCS World"));
    setFont(classicWindowFont());

    auto* central = new QWidget(this);
    setCentralWidget(central);
    // No Qt layout is used: eventFilter watches this widget's resize events and calls
    // layoutControls.
    central->installEventFilter(this);

    btnOpen = makeSpeedButton(central, "btnOpen", "Open a DCS mission file (.miz)", Glyph::Open);
    btnSave = makeSpeedButton(central, "btnSave", "Save log to file (.log)", Glyph::Save);
    btnClear = makeSpeedButton(central, "btnClear", "Clear all", Glyph::Clear);

    lstChanges = new QListWidget(central);
    lstChanges->setObjectName(QStringLiteral("lstChanges"));
    lstChanges->setFont(logFont());
    lstChanges->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Each line as wide as its text (a scroll bar shows the rest): uniform
    // sizes would cut every line to the width of the first one.
    lstChanges->setTextElideMode(Qt::ElideNone);
    // The view does not take ownership of a delegate, so the list is made its parent.
    lstChanges->setItemDelegate(new LogLineDelegate(lstChanges));
    lstChanges->setCursor(Qt::DragMoveCursor);
    lstChanges->setToolTip(QStringLiteral("Open or Drop a mission file here ..."));

    pnlSpecialControls = new QFrame(central);
    pnlSpecialControls->setObjectName(QStringLiteral("pnlSpecialControls"));
    pnlSpecialControls->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblTarvosk = new QLabel(QString::fromLatin1(help::kCreditLine), pnlSpecialControls);
    lblTarvosk->setObjectName(QStringLiteral("lblTarvosk"));
    lblTarvosk->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTarvosk->setCursor(Qt::WhatsThisCursor);
    lblTarvosk->setToolTip(QStringLiteral("About this utility"));
    // A QLabel has no clicked signal; eventFilter finds the click in the mouse release.
    lblTarvosk->installEventFilter(this);

    barStatus = new QStatusBar(this);
    barStatus->setObjectName(QStringLiteral("barStatus"));
    // A permanent label: status tips of menus and hints never replace it.
    statusLabel_ = new QLabel(barStatus);
    statusLabel_->setObjectName(QStringLiteral("lblStatusText"));
    barStatus->addPermanentWidget(statusLabel_, 1);
    setStatusBar(barStatus);

    menuBar()->setObjectName(QStringLiteral("mnuMain"));
    mnuFile = menuBar()->addMenu(QStringLiteral("File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->setToolTipsVisible(true);
    mnuOpen = addItem(mnuFile, "mnuOpen", "Open", "Open a DCS mission file (.miz)");
    N1 = mnuFile->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    mnuSaveLog = addItem(mnuFile, "mnuSaveLog", "Save log", "Save log to file");
    mnuClear = addItem(mnuFile, "mnuClear", "Clear", "Clear all");
    mnuHelp = menuBar()->addMenu(QStringLiteral("Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->setToolTipsVisible(true);
    mnuInstructions = addItem(mnuHelp, "mnuInstructions", "Instructions", "How to use this utility");
    mnuAbout = addItem(mnuHelp, "mnuAbout", "About", "Version info");
    mnuInfo = addItem(mnuHelp, "mnuInfo", "Info", "");
    mnuInfo->setVisible(false);
    mnuExit = addItem(mnuHelp, "mnuExit", "Exit", "Leave this utility");

    // Wraps a member function in a callable without parameters, which runs it under runGuarded.
    // The bool that clicked and triggered send is dropped on the way, so the handlers need no
    // parameter for it.
    auto guarded = [this](auto handler) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(btnOpen, &QToolButton::clicked, this, guarded(&TfrmMainRML::btnOpenClick));
    connect(btnSave, &QToolButton::clicked, this, guarded(&TfrmMainRML::btnSaveClick));
    connect(btnClear, &QToolButton::clicked, this, guarded(&TfrmMainRML::btnClearClick));
    connect(mnuOpen, &QAction::triggered, this, guarded(&TfrmMainRML::mnuOpenClick));
    connect(mnuSaveLog, &QAction::triggered, this, guarded(&TfrmMainRML::mnuSaveLogClick));
    connect(mnuClear, &QAction::triggered, this, guarded(&TfrmMainRML::mnuClearClick));
    connect(mnuInstructions, &QAction::triggered, this, guarded(&TfrmMainRML::mnuInstructionsClick));
    connect(mnuAbout, &QAction::triggered, this, guarded(&TfrmMainRML::mnuAboutClick));
    connect(mnuInfo, &QAction::triggered, this, guarded(&TfrmMainRML::mnuInfoClick));
    connect(mnuExit, &QAction::triggered, this, guarded(&TfrmMainRML::mnuExitClick));

    // Key preview: the window sees every key before the focused control does.
    qApp->installEventFilter(this);

    // The minimum is an outer size; until the frame is known, the design's
    // own frame (the difference of its client and minimum widths) is assumed.
    sizeKeeper_ = new OuterSizeKeeper(this, QSize(kMinOuterWidth, kMinOuterHeight),
                                      kMinOuterWidth - kDesignClientWidth);
    // The menu bar lies inside a QMainWindow's client area, so its height is added to the
    // design's.
    resize(kDesignClientWidth, kDesignClientHeight + menuBar()->sizeHint().height());
    move(kDesignLeft, kDesignTop);
}

TfrmMainRML::~TfrmMainRML()
{
    // The override cursor belongs to the whole application; without this a wait cursor would
    // outlive the window.
    if (busy_)
        QApplication::restoreOverrideCursor();
    // A pointer to another main window is left alone.
    if (frmMainRML == this)
        frmMainRML = nullptr;
}

// Makes the about window the source of the program facts that exeFileName, versionText and
// userAtComputer return. Null clears about_ but leaves facts_ as it was.
void TfrmMainRML::setAboutWindow(TfrmAbout* about)
{
    about_ = about;
    if (!about)
        return;
    // The callbacks may outlive the about window. A QPointer turns null when its object is
    // destroyed, and they then give empty strings instead of touching freed memory.
    QPointer<TfrmAbout> a(about);
    facts_.exeFileName = [a] { return a ? a->GetExeFileName() : std::string(); };
    facts_.versionText = [a] { return a ? toCodePage(a->lblVersion->text()) : std::string(); };
    facts_.userAtComputer = [a] { return a ? a->GetUserAtComputer() : std::string(); };
}

// Loads the settings before it looks for 7-Zip, because the hint passed to the search depends on
// the engine they select.
void TfrmMainRML::FormCreate()
{
    setAcceptDrops(true);

    const TIniFile ini(settingsFile_);
    const auto [width, height] = readGeometry(ini, "MAIN", *this);
    state_.FLastPath = ini.ReadString("PATH", "LastPath", kDefaultLastPath);
    state_.archiveEngine = windowEngine(ini);
    // Only the 7-Zip engine gets a hint; with another engine the search gets an empty one.
    const std::string hint =
        state_.archiveEngine == ArchiveEngine::SevenZip ? missing7ZipHint(settingsFile_) : std::string();
    // These are outer sizes, so they go to the keeper and not to resize(), which sets the client
    // area.
    sizeKeeper_->setOuterSize(width, height);

    // A registry source set on the window is used for the search; otherwise Find7Zip is called
    // without one.
    if (openRegistry_) {
        const auto registry = openRegistry_();
        state_.sevenZipExe = Find7Zip(*this, *registry, nullptr, hint);
    } else {
        state_.sevenZipExe = Find7Zip(*this, hint);
    }
}

// Called by showEvent at the first show only. Without a mod window there is nothing to size.
void TfrmMainRML::FormShow()
{
    if (!reqMods_)
        return;
    const TIniFile ini(settingsFile_);
    const auto [width, height] = readGeometry(ini, "MODS", *reqMods_);
    // One value is enough: 0 by 300 still creates a keeper, 0 by 0 creates none.
    if (width || height)
        (new OuterSizeKeeper(reqMods_, QSize(), 0))->setOuterSize(width, height);
}

// Writes both windows' geometry and the last folder. The result is false when a std::exception
// stopped the writing; closeEvent does not look at it and closes either way.
bool TfrmMainRML::FormClose()
{
    bool written = true;
    try {
        TIniFile ini(settingsFile_);
        writeGeometry(ini, "MAIN", *this);
        if (reqMods_)
            writeGeometry(ini, "MODS", *reqMods_);
        ini.WriteString("PATH", "LastPath", state_.FLastPath);
    } catch (const std::exception& e) {
        // The window still closes; the user learns once which file failed.
        written = false;
        if (firstWriteFailureOf(settingsFile_))
            showErrorBox(e.what());
    }
    // Undoes FormCreate's setting, after a failed write too.
    setAcceptDrops(false);
    return written;
}

// Handles the keys that eventFilter previews. The key is not used up here and still reaches the
// focused control.
void TfrmMainRML::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Both Ctrl and Alt are needed; Shift is not looked at, so Ctrl+Alt+Shift+A works like
    // Ctrl+Alt+A.
    if (!(modifiers & Qt::ControlModifier) || !(modifiers & Qt::AltModifier))
        return;
    switch (key) {
    case Qt::Key_A:
        // Triggering the action takes the same guarded connection as a click on the menu item.
        mnuAbout->trigger();
        break;
    case Qt::Key_I:
        mnuInfo->trigger();
        break;
    // This one has no menu item; it opens the same dialog as a click on the credit line.
    case Qt::Key_V:
        if (about_)
            about_->exec();
        break;
    default:
        break;
    }
}

void TfrmMainRML::btnOpenClick()
{
    // All runs share state_, so no second one may start and change mizPath while one is active.
    if (state_.runActive) {
        QApplication::beep();
        return;
    }
    // The dialog starts where the last archive was chosen or dropped (kept in
    // the settings file), as the Windows dialog remembers its last folder.
    const QString lastFolder = fromCodePage(state_.FLastPath);
    // A last folder that is empty or no longer exists is passed as an empty string.
    const QString fileName = FileDialogs::getOpenFileName(
        this, QStringLiteral("Open a 'mission' file"),
        QStringLiteral("DCSW mission file (*.miz);;any other file (*.*)"),
        !lastFolder.isEmpty() && QFileInfo(lastFolder).isDir() ? lastFolder : QString());
    // A cancelled dialog leaves both paths in state_ unchanged.
    if (fileName.isEmpty())
        return;
    state_.mizPath = toCodePage(fileName);
    // Kept in memory only until FormClose writes it to the settings file.
    state_.FLastPath = ExtractFilePath(state_.mizPath);
    ProcessMission(state_.mizPath);
}

// Takes the names gathered by dropEvent and, like btnOpenClick, refuses them with a beep while a
// run is active.
void TfrmMainRML::WMDropFiles(const std::vector<std::string>& fileNames)
{
    if (state_.runActive) {
        QApplication::beep();
        return;
    }
    // An empty list fails here too; dropEvent sends one for a single link that is no local file.
    if (fileNames.size() != 1) {
        setStatusText("Drop failure! Select one 'mission' file!");
        return;
    }
    // The whole name, however long: a cut one would name another file.
    state_.mizPath = fileNames.front();
    // Set before the extension is tested: dropping a .txt file changes both paths but starts no
    // run.
    state_.FLastPath = ExtractFilePath(state_.mizPath);
    // Lower case first, so that .MIZ is taken as well.
    if (fromCodePage(ExtractFileExt(state_.mizPath)).toLower() == QStringLiteral(".miz"))
        ProcessMission(state_.mizPath);
}

void TfrmMainRML::ProcessMission(const std::string& archivePath)
{
    // The zrml:: prefix is needed: the plain name would find this member function, not the free
    // one.
    zrml::ProcessMission(state_, *this, archivePath);
}

bool TfrmMainRML::CheckMods()
{
    return zrml::CheckMods(state_, *this);
}

void TfrmMainRML::btnSaveClick()
{
    // The lines go in as a callable, so the list is read when SaveLog calls it and not before.
    zrml::SaveLog(state_, *this, [this] { return logLines(*lstChanges); });
}

void TfrmMainRML::btnClearClick()
{
    zrml::ClearAll(state_, *this);
}

void TfrmMainRML::mnuInstructionsClick()
{
    // Without an instructions window the menu item does nothing.
    if (instructions_)
        instructions_->exec();
}

void TfrmMainRML::mnuAboutClick()
{
    if (about_)
        about_->ShowProgramInfo();
}

void TfrmMainRML::mnuInfoClick()
{
    if (about_)
        about_->ShowVersionInfo();
}

void TfrmMainRML::mnuExitClick()
{
    // Leads to closeEvent, so leaving by the menu writes the settings too.
    close();
}

// Called from eventFilter after a left click that was released inside the label.
void TfrmMainRML::lblTarvoskClick()
{
    if (about_)
        about_->exec();
}

void TfrmMainRML::addLogLine(const std::string& line)
{
    // Adds at the end and does not scroll; setCurrentLogLine brings a line into view.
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

void TfrmMainRML::setCurrentLogLine(int index)
{
    // Moves the focus mark only: the selection of a multi-select list stays.
    QListWidgetItem* item = lstChanges->item(index);
    // item() gives null for an index outside the list, such as -1 or any index after clearLog; the
    // call then does nothing.
    if (!item)
        return;
    // Without NoUpdate the call would also select this line and drop the lines the user had
    // selected.
    lstChanges->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    lstChanges->scrollToItem(item);
}

std::string TfrmMainRML::statusText() const
{
    // Reads the label back, so the text is stored in one place only.
    return toCodePage(statusLabel_->text());
}

void TfrmMainRML::setStatusText(const std::string& text)
{
    statusLabel_->setText(fromCodePage(text));
}

// Open, Clear and Save switch the speed buttons and leave their menu items alone; Exit has no
// button, so its menu item is switched.
void TfrmMainRML::setControlEnabled(zrml::RunControl control, bool enabled)
{
    switch (control) {
    case zrml::RunControl::Exit:
        mnuExit->setEnabled(enabled);
        break;
    case zrml::RunControl::Open:
        btnOpen->setEnabled(enabled);
        break;
    case zrml::RunControl::Clear:
        btnClear->setEnabled(enabled);
        break;
    case zrml::RunControl::Save:
        btnSave->setEnabled(enabled);
        break;
    }
}

void TfrmMainRML::setBusyCursor(bool busy)
{
    // Qt keeps override cursors on a stack, so each push needs one pop. Repeated calls are
    // skipped: true, true, false pushes once and pops once.
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TfrmMainRML::clearModItems()
{
    // Without a mod window the clear is skipped, and addModItem drops its names likewise.
    if (reqMods_)
        reqMods_->clearItems();
}

void TfrmMainRML::addModItem(const std::string& name)
{
    if (reqMods_)
        reqMods_->addItem(fromCodePage(name));
}

int TfrmMainRML::modItemCount() const
{
    // A missing mod window counts as an empty list, so a loop over the items has no pass.
    return reqMods_ ? reqMods_->count() : 0;
}

bool TfrmMainRML::modItemChecked(int index) const
{
    // Without a mod window every item counts as unchecked.
    return reqMods_ && reqMods_->checked(index);
}

int TfrmMainRML::showModDialog()
{
    // With no dialog to show, the answer is the same as if the user had cancelled.
    return reqMods_ ? reqMods_->showModal() : int(zrml::mrCancel);
}

void TfrmMainRML::showMessage(const std::string& text)
{
    MessageBoxes::showMessage(this, fromCodePage(text));
}

void TfrmMainRML::showErrorBox(const std::string& text)
{
    MessageBoxes::showError(this, fromCodePage(text));
}

std::string TfrmMainRML::exeFileName() const
{
    // Calling an empty std::function would throw, so it is tested first; it is empty until
    // setAboutWindow has been given a window.
    return facts_.exeFileName ? facts_.exeFileName() : std::string();
}

std::string TfrmMainRML::versionText() const
{
    return facts_.versionText ? facts_.versionText() : std::string();
}

std::string TfrmMainRML::userAtComputer() const
{
    return facts_.userAtComputer ? facts_.userAtComputer() : std::string();
}

bool TfrmMainRML::isKeyPreviewTarget(QObject* watched, const QEvent* keyPress) const
{
    // A key goes first to the focused control of the active window (or to the
    // window itself), then up through the control's parents: the preview acts
    // on the first of these deliveries only.
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // The cast gives null for objects that are no widgets, and the window test leaves out keys
    // typed in dialogs. The first-delivery test comes last, so it is asked only about keys of this
    // window.
    return widget && widget->window() == this && GuardedApplication::firstPreviewOf(keyPress);
}

// Installed on the application and also on the central widget and the credit label, so events of
// those two can pass here twice. A second layoutControls sets the same places again; a handled
// click returns true at the first pass and goes no further.
bool TfrmMainRML::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (isKeyPreviewTarget(watched, event)) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const int code = key->key();
            const Qt::KeyboardModifiers modifiers = key->modifiers();
            runGuarded([&] { FormKeyDown(code, modifiers); });
        }
        return false; // the key goes on to the focused control
    case QEvent::Resize:
        if (watched == centralWidget())
            layoutControls();
        break;
    case QEvent::MouseButtonRelease:
        // As with a button, the click counts only if the left button is released inside the label;
        // sliding off before the release cancels it.
        if (watched == lblTarvosk && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            lblTarvosk->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            runGuarded([this] { lblTarvoskClick(); });
            // True stops the event, so the label itself does not get this release.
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
    if (isVisible())
        runGuarded([this] { FormClose(); });
    // Accepted even if FormClose failed, so an unwritable settings file cannot keep the window
    // open.
    event->accept();
}

void TfrmMainRML::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored;
    // shownOnce_ also rules out a later hide and show by the program.
    if (!event->spontaneous() && !shownOnce_) {
        // Set before the call, so a show event that arrives during FormShow does not start it
        // again.
        shownOnce_ = true;
        runGuarded([this] { FormShow(); });
    }
}

void TfrmMainRML::dragEnterEvent(QDragEnterEvent* event)
{
    // Links that name no local file are taken too: the drop then tells the
    // user that it wants one mission file.
    const QMimeData* data = event->mimeData();
    // Only the presence of links is tested here; number and kind are judged after the drop.
    if (data && data->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrmMainRML::dropEvent(QDropEvent* event)
{
    // Every dropped name counts, links to no local file included: one file and
    // one link are two names, and no run.
    std::vector<std::string> names;
    // A drop without data gives an empty list, which WMDropFiles answers with its failure text.
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    for (const QUrl& url : urls)
        names.push_back(toCodePage(url.isLocalFile() ? url.toLocalFile() : url.toString()));
    // A single link names no file to work on: that is a drop of no file.
    if (urls.size() == 1 && !urls.front().isLocalFile())
        names.clear();
    // Accepted whatever follows: WMDropFiles itself answers a wrong number of names with a message
    // and an active run with a beep.
    event->acceptProposedAction();
    runGuarded([&] { WMDropFiles(names); });
}

// Places the controls from the central widget's current size: buttons at the top right, the list
// in the middle, the panel at the bottom. Nothing is remembered between calls, so repeating it
// does no harm.
void TfrmMainRML::layoutControls()
{
    const QWidget* area = centralWidget();
    const int w = area->width();
    const int h = area->height();
    // The buttons are placed from the right edge, 25 wide with gaps of 2: at width 600 they start
    // at 571, 544 and 517.
    btnClear->move(w - 4 - 25, 4);
    btnSave->move(w - 4 - 2 * 25 - 2, 4);
    btnOpen->move(w - 4 - 3 * 25 - 4, 4);
    constexpr int panelHeight = 50;
    // 33 is the button row with 4 pixels above and below. At height 400 the list is 313 high and
    // ends at 346, 4 above the panel at 350.
    lstChanges->setGeometry(4, 33, w - 8, h - 33 - 4 - panelHeight);
    pnlSpecialControls->setGeometry(0, h - panelHeight, w, panelHeight);
    // Coordinates are relative to the panel: the label starts at 24 and, being 18 high, leaves 8
    // pixels below it.
    lblTarvosk->setGeometry(8, panelHeight - 8 - 18, w - 16, 18);
}

} // namespace zrml::ui
