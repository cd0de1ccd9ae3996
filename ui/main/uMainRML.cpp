#include "ui/main/uMainRML.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

#include "platform/AnsiText.h"
#include "platform/Registry.h"
#include "run/MissionRun.h"
#include "settings/IniFile.h"
#include "settings/SettingsLocation.h"
#include "sevenzip/Locator.h"
#include "text/Paths.h"
#include "ui/common/Fonts.h"
#include "ui/common/GuardedApplication.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/WindowGeometry.h"
#include "ui/help/uAboutRML.h"
#include "ui/help/uInstrRML.h"
#include "ui/reqmods/uReqModList.h"
#include "ui/shared/HelpText.h"

namespace zrml::ui {

TfrmMainRML* frmMainRML = nullptr;

namespace {

QString toQt(const std::string& ansi)
{
    return QString::fromStdU16String(platform::fromAnsi(ansi));
}

std::string fromQt(const QString& text)
{
    return platform::toAnsi(text.toStdU16String());
}

// The run's header pads its labels, so the log needs a monospaced font.
QFont logFont()
{
    // Scalable monospaced families first: the system's fixed font may be an X
    // bitmap font on a bare machine.
    const QStringList families = QFontDatabase::families();
    for (const char* name :
         {"Consolas", "DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Courier New"}) {
        if (families.contains(QString::fromLatin1(name)))
            return QFont(QString::fromLatin1(name), 9);
    }
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(9);
    return fixed;
}

// Every log line is 14 pixels high, as designed for Consolas 9 pt; a fallback
// font that needs more gets its own line height, so that no glyph is cut.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(),
                std::max(14, option.fontMetrics.height())};
    }
};

enum class Glyph { Open, Save, Clear };

void drawGlyph(QPainter& p, Glyph glyph, bool enabled)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor outline = enabled ? QColor(40, 40, 40) : QColor(150, 150, 150);
    auto fill = [enabled](QColor c) { return enabled ? c : QColor(200, 200, 200); };
    switch (glyph) {
    case Glyph::Open: {
        p.setPen(QPen(outline, 1));
        p.setBrush(fill(QColor(214, 170, 60)));
        QPainterPath back;
        back.moveTo(2.5, 5.5);
        back.lineTo(7.5, 5.5);
        back.lineTo(9.5, 7.5);
        back.lineTo(16.5, 7.5);
        back.lineTo(16.5, 16.5);
        back.lineTo(2.5, 16.5);
        back.closeSubpath();
        p.drawPath(back);
        p.setBrush(fill(QColor(246, 208, 96)));
        p.drawPolygon(QPolygonF({{4.5, 10.5}, {19.5, 10.5}, {16.5, 16.5}, {2.5, 16.5}}));
        p.setPen(QPen(enabled ? QColor(30, 110, 200) : outline, 1.6));
        p.drawLine(QPointF(13.5, 2), QPointF(13.5, 7));
        p.drawLine(QPointF(11.5, 4), QPointF(13.5, 2));
        p.drawLine(QPointF(15.5, 4), QPointF(13.5, 2));
        break;
    }
    case Glyph::Save: {
        p.setPen(QPen(outline, 1));
        p.setBrush(fill(QColor(50, 90, 170)));
        p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 1.5, 1.5);
        p.setBrush(fill(QColor(235, 235, 235)));
        p.drawRect(QRectF(5.5, 2.5, 9, 6));
        p.setBrush(fill(QColor(120, 120, 130)));
        p.drawRect(QRectF(5.5, 11.5, 9, 6));
        p.setPen(Qt::NoPen);
        p.setBrush(outline);
        p.drawRect(QRectF(11, 3.5, 2, 4));
        break;
    }
    case Glyph::Clear: {
        p.setPen(QPen(outline, 1));
        p.setBrush(fill(Qt::white));
        p.drawPolygon(QPolygonF({{4.5, 2.5}, {12.5, 2.5}, {15.5, 5.5}, {15.5, 17.5}, {4.5, 17.5}}));
        p.setPen(QPen(outline, 0.8));
        for (double y : {7.5, 10.0, 12.5})
            p.drawLine(QPointF(6.5, y), QPointF(13.5, y));
        p.setPen(QPen(enabled ? QColor(200, 30, 30) : outline, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(18, 18));
        p.drawLine(QPointF(18, 10), QPointF(10, 18));
        break;
    }
    }
}

// A two-state glyph: the picture in colour, and greyed for a disabled button.
QIcon glyphIcon(Glyph glyph)
{
    QIcon icon;
    for (bool enabled : {true, false}) {
        QPixmap pixmap(20, 20);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        drawGlyph(p, glyph, enabled);
        p.end();
        icon.addPixmap(pixmap, enabled ? QIcon::Normal : QIcon::Disabled);
    }
    return icon;
}

QToolButton* makeSpeedButton(QWidget* parent, const char* name, const char* hint, Glyph glyph)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QLatin1String(hint));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(glyphIcon(glyph));
    b->setIconSize(QSize(20, 20));
    b->resize(25, 25);
    return b;
}

QAction* addItem(QMenu* menu, const char* name, const char* caption, const char* hint)
{
    QAction* a = menu->addAction(QLatin1String(caption));
    a->setObjectName(QLatin1String(name));
    if (*hint) {
        a->setToolTip(QLatin1String(hint));
        a->setStatusTip(QLatin1String(hint));
    }
    return a;
}

void writeLogFile(const std::string& fileName, const QListWidget& list)
{
    std::string bytes;
    for (int i = 0; i < list.count(); ++i) {
        bytes += fromQt(list.item(i)->text());
        bytes += "\r\n";
    }
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file)
        throw std::runtime_error("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        throw std::runtime_error("Cannot write file \"" + fileName + "\". " +
                                 std::strerror(written ? errno : writeError));
}

// The settings keep outer geometry (frame included), but a window that was
// never shown has no frame yet, and Qt takes a size given then as the client
// size. Once the frame is known after the first showing, the outer sizes and
// the outer minimum are put in place.
class OuterSizeKeeper : public QObject {
public:
    OuterSizeKeeper(QWidget* window, QSize minOuter, int assumedFrameWidth)
        : QObject(window), window_(window), minOuter_(minOuter)
    {
        if (minOuter.isValid())
            window->setMinimumSize(minOuter - QSize(assumedFrameWidth, 0));
        window->installEventFilter(this);
    }

    void setOuterSize(std::optional<int> width, std::optional<int> height)
    {
        width_ = width;
        height_ = height;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (done_)
            return false;
        // The frame may come with the showing, or later from the window manager.
        if (event->type() == QEvent::Show)
            applyOnceFramed();
        else if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, [this] { applyOnceFramed(); });
        return false;
    }

private:
    void applyOnceFramed()
    {
        if (done_ || !window_ || !window_->isVisible())
            return;
        const QSize frame = window_->frameGeometry().size() - window_->geometry().size();
        if (frame.width() == 0 && frame.height() == 0)
            return;
        done_ = true;
        if (minOuter_.isValid())
            window_->setMinimumSize((minOuter_ - frame).expandedTo(QSize(0, 0)));
        if (height_)
            setOuterHeight(*window_, *height_);
        if (width_)
            setOuterWidth(*window_, *width_);
        window_->removeEventFilter(this);
    }

    QPointer<QWidget> window_;
    QSize minOuter_;
    std::optional<int> width_;
    std::optional<int> height_;
    bool done_ = false;
};

constexpr int kNoValue = std::numeric_limits<int>::min();

// Reads Top, Left, Height and Width of a section into a window, in this
// order, each with the window's current value as default; gives the sizes
// that the file held.
std::pair<std::optional<int>, std::optional<int>> readGeometry(const TIniFile& ini, const char* section,
                                                               QWidget& w)
{
    // Before its first showing a window is placed by move(), which Qt takes as
    // the frame's place once the frame exists.
    const bool framed = w.testAttribute(Qt::WA_WState_Created);
    const int top = ini.ReadInteger(section, "Top", outerTop(w));
    framed ? setOuterTop(w, top) : w.move(w.x(), top);
    const int left = ini.ReadInteger(section, "Left", outerLeft(w));
    framed ? setOuterLeft(w, left) : w.move(left, w.y());
    // resize() keeps the pending frame place that setGeometry() would drop.
    const int height = ini.ReadInteger(section, "Height", kNoValue);
    if (height != kNoValue)
        framed ? setOuterHeight(w, height) : w.resize(w.width(), height);
    const int width = ini.ReadInteger(section, "Width", kNoValue);
    if (width != kNoValue)
        framed ? setOuterWidth(w, width) : w.resize(width, w.height());
    return {width != kNoValue ? std::optional<int>(width) : std::nullopt,
            height != kNoValue ? std::optional<int>(height) : std::nullopt};
}

void writeGeometry(TIniFile& ini, const char* section, const QWidget& w)
{
    ini.WriteInteger(section, "Top", outerTop(w));
    ini.WriteInteger(section, "Left", outerLeft(w));
    ini.WriteInteger(section, "Height", outerHeight(w));
    ini.WriteInteger(section, "Width", outerWidth(w));
}

} // namespace

void AddLogLine(const std::string& text)
{
    if (frmMainRML)
        frmMainRML->addLogLine(text);
}

TfrmMainRML::TfrmMainRML(TfrmReqMods* reqMods, QWidget* parent) : QMainWindow(parent), reqMods_(reqMods)
{
    setObjectName(QStringLiteral("frmMainRML"));
    setWindowTitle(QStringLiteral("Zorvelt for DCS World"));
    setFont(classicWindowFont());

    auto* central = new QWidget(this);
    setCentralWidget(central);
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
    lstChanges->setItemDelegate(new FixedHeightDelegate(lstChanges));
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
    resize(kDesignClientWidth, kDesignClientHeight + menuBar()->sizeHint().height());
    move(kDesignLeft, kDesignTop);
}

TfrmMainRML::~TfrmMainRML()
{
    if (busy_)
        QApplication::restoreOverrideCursor();
    if (frmMainRML == this)
        frmMainRML = nullptr;
}

void TfrmMainRML::setAboutWindow(TfrmAbout* about)
{
    about_ = about;
    if (!about)
        return;
    QPointer<TfrmAbout> a(about);
    facts_.exeFileName = [a] { return a ? a->GetExeFileName() : std::string(); };
    facts_.versionText = [a] { return a ? fromQt(a->lblVersion->text()) : std::string(); };
    facts_.userAtComputer = [a] { return a ? a->GetUserAtComputer() : std::string(); };
}

void TfrmMainRML::FormCreate()
{
    setAcceptDrops(true);

    const TIniFile ini(settingsFile_);
    const auto [width, height] = readGeometry(ini, "MAIN", *this);
    state_.FLastPath = ini.ReadString("PATH", "LastPath", kDefaultLastPath);
    static_cast<OuterSizeKeeper*>(sizeKeeper_)->setOuterSize(width, height);

    if (openRegistry_) {
        const auto registry = openRegistry_();
        state_.sevenZipExe = Find7Zip(*this, *registry);
    } else {
        state_.sevenZipExe = Find7Zip(*this);
    }
}

void TfrmMainRML::FormShow()
{
    if (!reqMods_)
        return;
    const TIniFile ini(settingsFile_);
    const auto [width, height] = readGeometry(ini, "MODS", *reqMods_);
    if (width || height)
        (new OuterSizeKeeper(reqMods_, QSize(), 0))->setOuterSize(width, height);
}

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
    setAcceptDrops(false);
    return written;
}

void TfrmMainRML::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ControlModifier) || !(modifiers & Qt::AltModifier))
        return;
    switch (key) {
    case Qt::Key_A:
        mnuAbout->trigger();
        break;
    case Qt::Key_I:
        mnuInfo->trigger();
        break;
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
    if (state_.runActive) {
        QApplication::beep();
        return;
    }
    const QString fileName =
        FileDialogs::getOpenFileName(this, QStringLiteral("Open a 'mission' file"),
                                     QStringLiteral("DCSW mission file (*.miz);;any other file (*.*)"));
    if (fileName.isEmpty())
        return;
    state_.mizPath = fromQt(fileName);
    state_.FLastPath = ExtractFilePath(state_.mizPath);
    ProcessMission(state_.mizPath);
}

void TfrmMainRML::WMDropFiles(const std::vector<std::string>& fileNames)
{
    if (state_.runActive) {
        QApplication::beep();
        return;
    }
    if (fileNames.size() != 1) {
        setStatusText("Drop failure! Select one 'mission' file!");
        return;
    }
    // The whole name, however long: a cut one would name another file.
    state_.mizPath = fileNames.front();
    state_.FLastPath = ExtractFilePath(state_.mizPath);
    if (toQt(ExtractFileExt(state_.mizPath)).toLower() == QStringLiteral(".miz"))
        ProcessMission(state_.mizPath);
}

void TfrmMainRML::ProcessMission(const std::string& archivePath)
{
    zrml::ProcessMission(state_, *this, archivePath);
}

bool TfrmMainRML::CheckMods()
{
    return zrml::CheckMods(state_, *this);
}

void TfrmMainRML::btnSaveClick()
{
    const std::string fileName = ChangeFileExt(state_.mizPath, ".log");
    const std::string message = "Log saved to '" + fileName + "'.";
    addLogLine(message);
    addLogLine("");
    setCurrentLogLine(logLineCount() - 1);
    writeLogFile(fileName, *lstChanges);
    showMessage(message);
}

void TfrmMainRML::btnClearClick()
{
    zrml::ClearAll(state_, *this);
}

void TfrmMainRML::mnuInstructionsClick()
{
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
    close();
}

void TfrmMainRML::lblTarvoskClick()
{
    if (about_)
        about_->exec();
}

void TfrmMainRML::addLogLine(const std::string& line)
{
    lstChanges->addItem(toQt(line));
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
    if (!item)
        return;
    lstChanges->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    lstChanges->scrollToItem(item);
}

std::string TfrmMainRML::statusText() const
{
    return fromQt(statusLabel_->text());
}

void TfrmMainRML::setStatusText(const std::string& text)
{
    statusLabel_->setText(toQt(text));
}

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
    if (reqMods_)
        reqMods_->clearItems();
}

void TfrmMainRML::addModItem(const std::string& name)
{
    if (reqMods_)
        reqMods_->addItem(toQt(name));
}

int TfrmMainRML::modItemCount() const
{
    return reqMods_ ? reqMods_->count() : 0;
}

bool TfrmMainRML::modItemChecked(int index) const
{
    return reqMods_ && reqMods_->checked(index);
}

int TfrmMainRML::showModDialog()
{
    return reqMods_ ? reqMods_->showModal() : int(zrml::mrCancel);
}

void TfrmMainRML::showMessage(const std::string& text)
{
    MessageBoxes::showMessage(this, toQt(text));
}

void TfrmMainRML::showErrorBox(const std::string& text)
{
    MessageBoxes::showError(this, toQt(text));
}

std::string TfrmMainRML::exeFileName() const
{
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

bool TfrmMainRML::isKeyPreviewTarget(QObject* watched) const
{
    // A key goes first to the focused control of the active window (or to the
    // window itself), then up through the control's parents: only that first
    // delivery counts, so that the preview sees each key once.
    QWidget* focus = QApplication::focusWidget();
    QWidget* first = (focus && focus->window() == this) ? focus : const_cast<TfrmMainRML*>(this);
    return watched == first;
}

bool TfrmMainRML::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (isKeyPreviewTarget(watched)) {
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
        if (watched == lblTarvosk && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            lblTarvosk->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            runGuarded([this] { lblTarvoskClick(); });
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
    event->accept();
}

void TfrmMainRML::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous() && !shownOnce_) {
        shownOnce_ = true;
        runGuarded([this] { FormShow(); });
    }
}

void TfrmMainRML::dragEnterEvent(QDragEnterEvent* event)
{
    // Links that name no local file are taken too: the drop then tells the
    // user that it wants one mission file.
    const QMimeData* data = event->mimeData();
    if (data && data->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrmMainRML::dropEvent(QDropEvent* event)
{
    std::vector<std::string> names;
    if (const QMimeData* data = event->mimeData())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                names.push_back(fromQt(url.toLocalFile()));
    event->acceptProposedAction();
    runGuarded([&] { WMDropFiles(names); });
}

void TfrmMainRML::layoutControls()
{
    const QWidget* area = centralWidget();
    const int w = area->width();
    const int h = area->height();
    btnClear->move(w - 4 - 25, 4);
    btnSave->move(w - 4 - 2 * 25 - 2, 4);
    btnOpen->move(w - 4 - 3 * 25 - 4, 4);
    constexpr int panelHeight = 50;
    lstChanges->setGeometry(4, 33, w - 8, h - 33 - 4 - panelHeight);
    pnlSpecialControls->setGeometry(0, h - panelHeight, w, panelHeight);
    lblTarvosk->setGeometry(8, panelHeight - 8 - 18, w - 16, 18);
}

} // namespace zrml::ui
