#include "ui/main/uMainRML.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "core/Paths.h"
#include "platform/AnsiText.h"
#include "ui/common/GuardedApplication.h"
#include "ui/common/MessageBoxes.h"
#include "ui/reqmods/uReqModList.h"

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
    if (QFontDatabase::families().contains(QStringLiteral("Consolas")))
        return QFont(QStringLiteral("Consolas"), 9);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(9);
    return fixed;
}

QFont windowFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

QToolButton* makeSpeedButton(QWidget* parent, const char* name, const char* hint, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QLatin1String(hint));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(parent->style()->standardIcon(icon));
    b->resize(25, 25);
    return b;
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

} // namespace

void runGuarded(const std::function<void()>& handler)
{
    // Handled here rather than thrown through Qt's signal delivery, which
    // does not let exceptions pass.
    try {
        handler();
    } catch (const std::exception& e) {
        GuardedApplication::showException(toQt(e.what()));
    } catch (...) {
        GuardedApplication::showException(QStringLiteral("Unknown error."));
    }
}

void AddLogLine(const std::string& text)
{
    if (frmMainRML)
        frmMainRML->addLogLine(text);
}

TfrmMainRML::TfrmMainRML(TfrmReqMods* reqMods, QWidget* parent) : QMainWindow(parent), reqMods_(reqMods)
{
    setObjectName(QStringLiteral("frmMainRML"));
    setWindowTitle(QStringLiteral("Zorvelt for DCS World"));
    setFont(windowFont());

    auto* central = new QWidget(this);
    setCentralWidget(central);
    central->installEventFilter(this);

    btnOpen =
        makeSpeedButton(central, "btnOpen", "Open a DCS mission file (.miz)", QStyle::SP_DialogOpenButton);
    btnSave = makeSpeedButton(central, "btnSave", "Save log to file (.log)", QStyle::SP_DialogSaveButton);
    btnClear = makeSpeedButton(central, "btnClear", "Clear all", QStyle::SP_DialogResetButton);

    lstChanges = new QListWidget(central);
    lstChanges->setObjectName(QStringLiteral("lstChanges"));
    lstChanges->setFont(logFont());
    lstChanges->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstChanges->setUniformItemSizes(true);
    lstChanges->setToolTip(QStringLiteral("Open or Drop a mission file here ..."));

    barStatus = new QStatusBar(this);
    barStatus->setObjectName(QStringLiteral("barStatus"));
    // A permanent label: status tips of menus and hints never replace it.
    statusLabel_ = new QLabel(barStatus);
    statusLabel_->setObjectName(QStringLiteral("lblStatusText"));
    barStatus->addPermanentWidget(statusLabel_, 1);
    setStatusBar(barStatus);

    QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuExit = mnuFile->addAction(QStringLiteral("Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    mnuExit->setToolTip(QStringLiteral("Leave this utility"));

    connect(btnSave, &QToolButton::clicked, this, [this] { runGuarded([this] { btnSaveClick(); }); });
    connect(btnClear, &QToolButton::clicked, this, [this] { runGuarded([this] { btnClearClick(); }); });
    connect(mnuExit, &QAction::triggered, this, [this] { runGuarded([this] { mnuExitClick(); }); });

    resize(485, 414 + menuBar()->sizeHint().height());
    move(229, 107);
}

TfrmMainRML::~TfrmMainRML()
{
    if (busy_)
        QApplication::restoreOverrideCursor();
    if (frmMainRML == this)
        frmMainRML = nullptr;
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
    state_.slMission.clear();
    clearLog();
    state_.slRmlLineIndex.clear();
    clearModItems();
    state_.backupPath.clear();
}

void TfrmMainRML::mnuExitClick()
{
    close();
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

bool TfrmMainRML::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        layoutControls();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMainRML::layoutControls()
{
    const QWidget* area = centralWidget();
    const int w = area->width();
    const int h = area->height();
    btnClear->move(w - 4 - 25, 4);
    btnSave->move(w - 4 - 2 * 25 - 2, 4);
    btnOpen->move(w - 4 - 3 * 25 - 4, 4);
    lstChanges->setGeometry(4, 33, w - 8, h - 33 - 4);
}

} // namespace zrml::ui
