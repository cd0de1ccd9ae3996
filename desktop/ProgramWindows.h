#pragma once
// The desktop program's four windows, created once and in the designed order:
// the main window (its FormCreate included: settings, 7-Zip search), the About
// window, the Instructions window and the selection dialog. They live as long
// as this object; the three secondary ones go before the main window. Both
// programs' start-ups are this one course with their own windows.
#include <functional>
#include <memory>
#include <string>

#include "desktop/MainPresenter.h"

namespace zrml::desktop {

// What a desktop program's start-up takes from the machine; tests put their own in place.
struct StartupOptions {
    std::string exePath;                        // whose version resource the About window shows
    std::string settingsFile;                   // empty: the program's own (settings/SettingsLocation.h)
    MainPresenter::RegistryOpener openRegistry; // empty: the machine's registry
    std::string archive;                        // taken in as a drop once the event loop runs
};

template <class Main, class About, class Instructions, class ReqMods> class ProgramWindows {
public:
    // The program's globals that name its windows (frmMainRML, ...).
    struct Globals {
        Main** main;
        About** about;
        Instructions** instructions;
        ReqMods** reqMods;
    };
    // How the front end makes each secondary window, once the main window is there.
    struct Makers {
        std::function<std::unique_ptr<About>(Main&)> about;
        std::function<std::unique_ptr<Instructions>(Main&)> instructions;
        std::function<std::unique_ptr<ReqMods>(Main&)> reqMods;
    };

    ProgramWindows(Globals globals, const std::string& settingsFile,
                   const MainPresenter::RegistryOpener& openRegistry, const Makers& make)
        : globals_(globals)
    {
        main_ = std::make_unique<Main>();
        *globals.main = main_.get();
        main_->presenter().setSettingsFile(settingsFile);
        if (openRegistry)
            main_->presenter().setRegistryOpener(openRegistry);
        main_->presenter().FormCreate();

        about_ = make.about(*main_);
        *globals.about = about_.get();
        main_->setAboutWindow(about_.get());
        main_->presenter().setProgramFacts(about_.get());

        instructions_ = make.instructions(*main_);
        *globals.instructions = instructions_.get();
        main_->setInstructionsWindow(instructions_.get());

        reqMods_ = make.reqMods(*main_);
        *globals.reqMods = reqMods_.get();
        main_->setReqModsDialog(reqMods_.get());
        main_->presenter().setReqMods(&reqMods_->model());
    }

    ~ProgramWindows()
    {
        forget(globals_.reqMods, reqMods_.get());
        forget(globals_.instructions, instructions_.get());
        forget(globals_.about, about_.get());
        main_->setReqModsDialog(nullptr);
        main_->presenter().setReqMods(nullptr);
        main_->setAboutWindow(nullptr);
        main_->presenter().setProgramFacts(nullptr);
        main_->setInstructionsWindow(nullptr);
        reqMods_.reset();
        instructions_.reset();
        about_.reset();
        forget(globals_.main, main_.get());
        main_.reset();
    }

    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    Main* main() const { return main_.get(); }
    About* about() const { return about_.get(); }
    Instructions* instructions() const { return instructions_.get(); }
    ReqMods* reqMods() const { return reqMods_.get(); }

private:
    template <class T> static void forget(T** global, T* window)
    {
        if (*global == window)
            *global = nullptr;
    }

    Globals globals_;
    std::unique_ptr<Main> main_;
    std::unique_ptr<About> about_;
    std::unique_ptr<Instructions> instructions_;
    std::unique_ptr<ReqMods> reqMods_;
};

} // namespace zrml::desktop
