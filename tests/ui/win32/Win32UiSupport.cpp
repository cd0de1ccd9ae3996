/*
 * Drives the desktop program from a test by sending and posting it real window messages on the
 * test's own thread. A fixture prepares the application with recorded message boxes and a private
 * settings file, then starts the program on request. The input helpers mostly post a message and
 * pump until the queue is empty, so a modal window opened on the way keeps the helper from
 * returning. That is why a ModalAnswer has to be armed first: its thread timer ticks inside the
 * modal loop, finds its entry in a shared map by timer id and runs the answer once per showing.
 */
#include "tests/ui/win32/Win32UiSupport.h"

#include <shlobj.h>

#include <map>

#include "platform/UserInfo.h"
#include "text/Utf.h"
#include "ui/win32/Dialogs.h"
#include "ui/win32/uReqModList.h"

namespace zrml::test {

namespace {

// One entry for each living ModalAnswer. The window is not owned and must outlive the entry, while
// the counter is shared with the ModalAnswer, which reads it in shows().
struct Armed {
    win32ui::Window* window;
    std::function<void()> answer;
    std::shared_ptr<int> shows;
    int answeredShow = 0; // the number of the show answered last
};
std::map<UINT_PTR, Armed>& armed()
{
    static std::map<UINT_PTR, Armed> timers;
    return timers;
}

void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    auto it = armed().find(id);
    // KillTimer does not take back a tick that is already queued, so one may arrive after the
    // destructor has erased its entry.
    if (it == armed().end())
        return;
    Armed& a = it->second;
    const bool shown = a.window->inModalShow() && a.window->Handle && IsWindowVisible(a.window->Handle);
    // Not up yet, or this showing has had its answer: the next tick, 20 ms later, looks again.
    if (!shown || a.answeredShow == a.window->modalShows())
        return;
    // Recorded before the answer runs, because an answer may pump messages itself, and a tick
    // arriving in there would otherwise answer the same showing twice.
    a.answeredShow = a.window->modalShows();
    ++*a.shows;
    const std::function<void()> answer = a.answer; // the answer may end this timer's entry
    answer();
}

} // namespace

Win32Fixture::Win32Fixture() : settingsFile(tmp.file("zorvelt-rml.ini"))
{
    win32ui::initialiseApplication();
    win32ui::MessageBoxes::setTestMode(true);
    win32ui::MessageBoxes::clearRecorded();
}

Win32Fixture::~Win32Fixture()
{
    // The program goes first, while its folder and settings path still exist; pumping afterwards
    // clears messages left in the thread's queue, which the next test would otherwise receive.
    program_.reset();
    pump();
}

win32ui::Program& Win32Fixture::start()
{
    win32ui::StartupOptions options;
    options.exePath = win32ui::exePath();
    options.settingsFile = settingsFile;
    // The new program is built before the assignment destroys an earlier one, so a test that
    // restarts calls stop() first.
    program_ = std::make_unique<win32ui::Program>(options);
    ShowWindow(program_->main()->Handle, SW_SHOWNORMAL);
    pump();
    return *program_;
}

void pump()
{
    win32ui::processMessages();
}

HGLOBAL makeDrop(const std::vector<std::string>& files)
{
    std::string names;
    for (const std::string& f : files)
        names += f + '\0';
    // Each name ends in a NUL and one more NUL ends the list: a single "a.miz" takes 5 + 1 + 1 = 7
    // bytes after the DROPFILES header, whose pFiles is the offset to them.
    names += '\0';
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = FALSE;
    memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), names.size());
    GlobalUnlock(memory);
    return memory;
}

void dropFiles(win32ui::TfrmMainRML& window, const std::vector<std::string>& files)
{
    PostMessageA(window.Handle, WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop(files)), 0);
    pump();
}

void dropFilesWide(win32ui::TfrmMainRML& window, const std::vector<std::string>& files)
{
    std::u16string names;
    for (const std::string& f : files)
        names += text::utf8ToUtf16(f) + u'\0';
    names += u'\0';
    // Counted in bytes, two for each UTF-16 unit, as both the allocation and the copy need it.
    const std::size_t bytes = names.size() * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), bytes);
    GlobalUnlock(memory);
    PostMessageA(window.Handle, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    pump();
}

void menuCommand(win32ui::TfrmMainRML& window, int id)
{
    PostMessageA(window.Handle, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    pump();
}

void pressKey(HWND target, WORD key, bool ctrl, bool alt, bool shift)
{
    BYTE keys[256]{};
    GetKeyboardState(keys);
    // The high bit marks a key as down. A posted key message does not change the modifiers, so
    // they are put into the thread's keyboard state by hand and must stay there until the pump has
    // handled the key.
    auto hold = [&](int vk, bool on) { keys[vk] = on ? 0x80 : 0; };
    hold(VK_CONTROL, ctrl);
    hold(VK_LCONTROL, ctrl);
    hold(VK_MENU, alt);
    hold(VK_LMENU, alt);
    hold(VK_SHIFT, shift);
    hold(VK_LSHIFT, shift);
    SetKeyboardState(keys);
    // Alt without Ctrl makes a system key, as the keyboard driver does.
    const UINT message = alt && !ctrl ? WM_SYSKEYDOWN : WM_KEYDOWN;
    // Laid out as for a real key press: a repeat count of 1, the scan code from bit 16 and the Alt
    // flag in bit 29.
    const LPARAM data = 1 | (LPARAM(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16) | (alt ? (1 << 29) : 0);
    PostMessageA(target, message, key, data);
    pump();
    for (int vk : {VK_CONTROL, VK_LCONTROL, VK_MENU, VK_LMENU, VK_SHIFT, VK_LSHIFT})
        hold(vk, false);
    SetKeyboardState(keys);
}

void clickAt(HWND control, POINT at)
{
    const LPARAM where = MAKELPARAM(at.x, at.y);
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessageA(control, WM_LBUTTONUP, 0, where);
}

void click(HWND button)
{
    SendMessageA(button, BM_CLICK, 0, 0);
}

ModalAnswer::ModalAnswer(win32ui::Window& window, std::function<void()> answer)
    : shows_(std::make_shared<int>(0))
{
    timer_ = SetTimer(nullptr, 0, 20, onTimer);
    // Starting from the window's present count means that showings before this object are not
    // answered.
    armed()[timer_] = Armed{&window, std::move(answer), shows_, window.modalShows()};
}

ModalAnswer::~ModalAnswer()
{
    KillTimer(nullptr, timer_);
    armed().erase(timer_);
}

void clickCheckBox(win32ui::TfrmReqMods& dialog, int row)
{
    clickAt(dialog.chkReqMods, dialog.checkBoxCentre(row));
}

std::string buildArchive(const std::string& dir, const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& members)
{
    // A folder of its own, removed without failing: under Wine the finished
    // 7-Zip may hold its working folder a moment longer.
    const TempDir src;
    // Member names may contain folders, such as "l10n/DEFAULT/dictionary", so the parent folder is
    // made before each file is written.
    for (const auto& [member, bytes] : members) {
        fs::create_directories((src.path() / member).parent_path());
        writeBytes(src.path() / member, bytes);
    }
    const std::string archive = (fs::path(dir) / name).string();
    makeZip(archive, src.str());
    return archive;
}

std::string userAtComputer()
{
    return platform::localUserName() + "@" + platform::localComputerName();
}

} // namespace zrml::test
