#include "desktop/MainPresenter.h"

#include "desktop/ReqModsModel.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "run/MissionRun.h"
#include "run/SaveLog.h"
#include "settings/IniFile.h"
#include "settings/SettingsLocation.h"
#include "sevenzip/Locator.h"
#include "text/Ascii.h"
#include "text/Paths.h"

namespace zrml::desktop {

bool isMissionFile(const std::string& path)
{
    return text::asciiLower(ExtractFileExt(path)) == ".miz";
}

MainPresenter::MainPresenter(MainView& view) : view_(view)
{
}

MainPresenter::~MainPresenter() = default;

void MainPresenter::placeFromSettings(GeometryOf window, const char* section)
{
    const SavedGeometry saved =
        restoredGeometry(TIniFile(settingsFile_), section, view_.outerGeometry(window), view_.workAreas());
    if (!saved.empty())
        view_.placeWindow(window, saved);
}

void MainPresenter::FormCreate()
{
    view_.setDropTarget(true);
    placeFromSettings(GeometryOf::Main, kMainSection);
    state_.FLastPath = TIniFile(settingsFile_).ReadString(kPathSection, kLastPathKey, kDefaultLastPath);
    if (const auto limit = readMissionSizeLimit(TIniFile(settingsFile_)))
        state_.missionSizeLimit = *limit;
    state_.archiveEngine = windowEngine(TIniFile(settingsFile_));
    const std::string hint =
        state_.archiveEngine == ArchiveEngine::SevenZip ? missing7ZipHint(settingsFile_) : std::string();

    if (openRegistry_) {
        const auto registry = openRegistry_();
        state_.sevenZipExe = Find7Zip(*this, *registry, nullptr, &state_.sevenZipSearchCause, hint);
    } else {
        state_.sevenZipExe = Find7Zip(*this, &state_.sevenZipSearchCause, hint);
    }
}

void MainPresenter::FormShow()
{
    closed_ = false;
    if (shownOnce_)
        return;
    shownOnce_ = true;
    if (reqMods_)
        placeFromSettings(GeometryOf::ReqMods, kModsSection);
}

bool MainPresenter::FormClose()
{
    bool written = true;
    try {
        TIniFile ini(settingsFile_);
        writeGeometry(ini, kMainSection, view_.outerGeometry(GeometryOf::Main));
        if (reqMods_)
            writeGeometry(ini, kModsSection, view_.outerGeometry(GeometryOf::ReqMods));
        ini.WriteString(kPathSection, kLastPathKey, state_.FLastPath);
    } catch (const std::exception& e) {
        // The window still closes; the user learns once which file failed.
        written = false;
        if (firstWriteFailureOf(settingsFile_))
            view_.showErrorBox(e.what());
    }
    view_.setDropTarget(false);
    return written;
}

bool MainPresenter::closeRequested()
{
    if (state_.runActive) {
        view_.beep();
        return false;
    }
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    return true;
}

void MainPresenter::FormKeyDown(int key, bool ctrl, bool alt)
{
    if (!ctrl || !alt)
        return;
    if (key == kAboutWindowKey) {
        view_.showAboutWindow();
        return;
    }
    for (const Menu& menu : mainMenu())
        for (const MenuItem& item : menu.items)
            if (item.key && item.key == key) {
                menuCommand(item.command);
                return;
            }
}

void MainPresenter::menuCommand(MenuCommand command)
{
    switch (command) {
    case MenuCommand::Open:
        mnuOpenClick();
        break;
    case MenuCommand::SaveLog:
        mnuSaveLogClick();
        break;
    case MenuCommand::Clear:
        mnuClearClick();
        break;
    case MenuCommand::Instructions:
        mnuInstructionsClick();
        break;
    case MenuCommand::About:
        mnuAboutClick();
        break;
    case MenuCommand::Info:
        mnuInfoClick();
        break;
    case MenuCommand::Exit:
        mnuExitClick();
        break;
    }
}

void MainPresenter::btnOpenClick()
{
    if (state_.runActive) {
        view_.beep();
        return;
    }
    // The dialog starts where the last archive was chosen or dropped (kept in
    // the settings file), as the Windows dialog remembers its last folder.
    const std::string folder = state_.FLastPath;
    const bool usable = !folder.empty() && platform::directoryExists(folder);
    const std::string fileName = view_.chooseFile({kOpenTitle, usable ? folder : std::string()});
    if (fileName.empty())
        return;
    state_.mizPath = fileName;
    state_.FLastPath = ExtractFilePath(state_.mizPath);
    ProcessMission(state_.mizPath);
}

void MainPresenter::WMDropFiles(const std::vector<std::string>& fileNames)
{
    if (state_.runActive) {
        view_.beep();
        return;
    }
    if (fileNames.size() != 1) {
        setStatusText(kDropFailure);
        return;
    }
    // The whole name, however long: a cut one would name another file.
    state_.mizPath = fileNames.front();
    state_.FLastPath = ExtractFilePath(state_.mizPath);
    if (isMissionFile(state_.mizPath))
        ProcessMission(state_.mizPath);
}

void MainPresenter::filesDropped(const std::vector<DroppedName>& names)
{
    // Every dropped name counts, links to no local file included: one file and
    // one link are two names, and no run. A single link names no file to work
    // on: that is a drop of no file.
    std::vector<std::string> fileNames;
    for (const DroppedName& n : names)
        fileNames.push_back(n.name);
    if (names.size() == 1 && !names.front().localFile)
        fileNames.clear();
    WMDropFiles(fileNames);
}

void MainPresenter::takeInArgument(const std::string& archive)
{
    WMDropFiles({archive});
}

zrml::RunResult MainPresenter::ProcessMission(const std::string& archivePath)
{
    zrml::RunResult result = zrml::ProcessMission(state_, *this, archivePath);
    // The run has logged the error; the platform reports it as it reports
    // every error that leaves a handler.
    if (result.outcome == zrml::RunResult::Outcome::Stopped)
        view_.showErrorBox(result.error);
    return result;
}

bool MainPresenter::CheckMods()
{
    return zrml::CheckMods(state_, *this);
}

void MainPresenter::btnSaveClick()
{
    zrml::SaveLog(state_, *this, [this] { return view_.logLines(); });
}

void MainPresenter::btnClearClick()
{
    zrml::ClearAll(state_, *this);
}

void MainPresenter::mnuInstructionsClick()
{
    view_.showInstructionsWindow();
}

void MainPresenter::mnuAboutClick()
{
    if (facts_)
        view_.showMessage(programInfoMessage(*facts_));
}

void MainPresenter::mnuInfoClick()
{
    if (facts_)
        view_.showTable(messageRows(versionInfoMessage(*facts_)));
}

void MainPresenter::mnuExitClick()
{
    view_.closeWindow();
}

void MainPresenter::lblTarvoskClick()
{
    view_.showAboutWindow();
}

void MainPresenter::addLogLine(const std::string& line)
{
    view_.addLogLine(line);
}

void MainPresenter::clearLog()
{
    view_.clearLog();
}

int MainPresenter::logLineCount() const
{
    return view_.logLineCount();
}

void MainPresenter::setCurrentLogLine(int index)
{
    view_.setCurrentLogLine(index);
}

std::string MainPresenter::statusText() const
{
    return statusText_;
}

void MainPresenter::setStatusText(const std::string& text)
{
    statusText_ = text;
    view_.setStatusText(text);
}

void MainPresenter::setControlEnabled(zrml::RunControl control, bool enabled)
{
    view_.enableControl(control, enabled);
}

void MainPresenter::setBusyCursor(bool busy)
{
    view_.setBusyCursor(busy);
}

void MainPresenter::clearModItems()
{
    if (reqMods_)
        reqMods_->clear();
}

void MainPresenter::addModItem(const std::string& name)
{
    if (reqMods_)
        reqMods_->add(name);
}

int MainPresenter::modItemCount() const
{
    return reqMods_ ? reqMods_->count() : 0;
}

bool MainPresenter::modItemChecked(int index) const
{
    return reqMods_ && reqMods_->checked(index);
}

int MainPresenter::showModDialog()
{
    return reqMods_ ? view_.showReqModsDialog() : int(zrml::mrCancel);
}

void MainPresenter::showMessage(const std::string& text)
{
    view_.showMessage(text);
}

void MainPresenter::showErrorBox(const std::string& text)
{
    view_.showErrorBox(text);
}

std::string MainPresenter::exeFileName() const
{
    return facts_ ? facts_->exeFileName() : std::string();
}

std::string MainPresenter::versionText() const
{
    return facts_ ? facts_->labelText(desktop::AboutLabel::Version) : std::string();
}

std::string MainPresenter::userAtComputer() const
{
    return facts_ ? facts_->userAtComputer() : std::string();
}

} // namespace zrml::desktop
