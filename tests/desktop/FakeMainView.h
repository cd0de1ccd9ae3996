/*
 * Stands in for the main window, the registry and the program's facts so that presenter code can
 * run in a test without a screen. Calls that show something are recorded in public fields, and
 * calls that ask something are answered from fields the test fills beforehand. Modal calls record
 * first and then run a callback, which lets a test act while the box counts as open.
 */
#pragma once
// A main window without a toolkit: it records what the presenter shows and
// answers the open dialog, the selection dialog and the boxes as a test says.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/MainPresenter.h"
#include "desktop/MainView.h"
#include "desktop/ReqModsModel.h"
#include "platform/Registry.h"

namespace zrml::test {

class FakeMainView : public desktop::MainView {
public:
    std::vector<std::string> log;
    // Stays -1 until the presenter sets a line; clearLog does not reset it.
    int currentLine = -1;
    std::string status;
    // Holds an entry only for controls the presenter has switched, so a missing one means it was
    // never touched.
    std::map<RunControl, bool> enabled;
    std::vector<std::string> events; // "busy", "idle", "beep", "drops:on", "about", "close", ...
    std::vector<std::string> messages;
    std::vector<std::vector<desktop::MessageRow>> tables;
    std::vector<std::string> errors;
    std::vector<desktop::OpenRequest> openRequests;
    std::string nextFile; // the open dialog's answer
    // Called while the selection dialog is shown; gives its result.
    std::function<int()> onReqMods = [] { return int(mrCancel); };
    // Called while a modal box or window is shown (a message, an error box, About).
    std::function<void()> duringModal;
    // Each rectangle is left, top, width, height: the main window starts at 229, 107 and is 501
    // wide and 460 high.
    std::map<desktop::GeometryOf, desktop::OuterRect> geometry = {
        {desktop::GeometryOf::Main, {229, 107, 501, 460}},
        {desktop::GeometryOf::ReqMods, {584, 291, 351, 331}}};
    std::vector<desktop::OuterRect> screens = {{0, 0, 1920, 1040}};

    void addLogLine(const std::string& line) override { log.push_back(line); }
    void clearLog() override { log.clear(); }
    int logLineCount() const override { return int(log.size()); }
    std::vector<std::string> logLines() const override { return log; }
    void setCurrentLogLine(int index) override { currentLine = index; }
    void setStatusText(const std::string& text) override { status = text; }
    void enableControl(RunControl control, bool on) override { enabled[control] = on; }
    void setBusyCursor(bool busy) override { events.push_back(busy ? "busy" : "idle"); }
    void setDropTarget(bool on) override { events.push_back(on ? "drops:on" : "drops:off"); }
    void beep() override { events.push_back("beep"); }
    // The comma makes the text land in messages before the callback runs, so the callback can
    // already read it.
    void showMessage(const std::string& text) override { messages.push_back(text), modal(); }
    void showTable(const std::vector<desktop::MessageRow>& rows) override { tables.push_back(rows), modal(); }
    void showErrorBox(const std::string& text) override { errors.push_back(text), modal(); }
    std::string chooseFile(const desktop::OpenRequest& request) override
    {
        openRequests.push_back(request);
        return nextFile;
    }
    // Unlike duringModal, onReqMods is called without a test for being set, so it must hold a
    // callable; its default answers mrCancel.
    int showReqModsDialog() override
    {
        events.push_back("reqmods");
        return onReqMods();
    }
    void showAboutWindow() override { events.push_back("about"), modal(); }
    void showInstructionsWindow() override { events.push_back("instructions"), modal(); }
    void closeWindow() override
    {
        // Without a presenter nobody can agree to the closing, so "kept" is recorded; otherwise
        // closeRequested decides.
        events.push_back(presenter && presenter->closeRequested() ? "closed" : "kept");
    }
    desktop::OuterRect outerGeometry(desktop::GeometryOf window) const override
    {
        // A window missing from the map makes at() throw std::out_of_range.
        return geometry.at(window);
    }
    void placeWindow(desktop::GeometryOf window, const desktop::SavedGeometry& g) override
    {
        // The saved values are applied to the current rectangle, and the result is what
        // outerGeometry reports next.
        geometry[window] = desktop::applied(g, geometry.at(window));
    }
    std::vector<desktop::OuterRect> workAreas() const override { return screens; }

    // Not owned. The presenter is built with a reference to this view, so a test sets the pointer
    // afterwards, before closeWindow needs it.
    desktop::MainPresenter* presenter = nullptr;

private:
    void modal()
    {
        if (duringModal)
            duringModal();
    }
};

// A registry of one key's "Path" value, or of none.
class FakeRegistry : public platform::RegistryReader {
public:
    explicit FakeRegistry(std::u16string path = {}, bool hasKey = true)
        : path_(std::move(path)), hasKey_(hasKey)
    {
    }
    // The key's name is ignored, so any key exists or none does. The path is returned even when
    // hasKey is false.
    bool keyExists(const std::string&) override { return hasKey_; }
    bool openKeyReadOnly(const std::string&) override { return hasKey_; }
    std::u16string readString(const std::string&) override { return path_; }

private:
    std::u16string path_;
    bool hasKey_;
};

// The About window's facts as fixed texts.
class FakeFacts : public desktop::ProgramFacts {
public:
    std::string exeFileName() const override { return fileName; }
    std::string exeDateText() const override { return "30.12.2026 14:00:00"; }
    std::string labelText(desktop::AboutLabel label) const override
    {
        // Indexed by the label's number, so the texts must keep the order of AboutLabel, whose
        // values have to lie within 0 to 5.
        const char* texts[] = {"", "Modification", ZRML_PROJECT_VERSION, "(c)", "7-Zip", "Z."};
        return texts[int(label)];
    }
    std::string userAtComputer() const override { return "pilot@hangar"; }
    std::string fileName = "zorvelt-rml.exe";
};

} // namespace zrml::test
