// Not a test: takes the pictures of the Windows desktop program for
// docs/windows.md (docs/screenshots/windows/), one BMP per window, under Wine on an X
// server (scripts/win32ui-screenshots.sh runs it and makes PNGs of them).
//   zrml_win32ui_screenshots <output folder>
// Needs ZRML_7ZIP (the Windows 7z.exe) for the run it shows.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/ui/win32/Win32UiSupport.h"
#include "ui/win32/Dialogs.h"
#include "ui/win32/resource.h"
#include "ui/win32/uAboutRML.h"
#include "ui/win32/uInstrRML.h"
#include "ui/win32/uReqModList.h"

namespace fs = std::filesystem;
using namespace zrml;

namespace {

// Set once by main before the first capture, which appends a backslash and the picture's name. The
// folder must exist by then, since fopen makes none and a picture that cannot be opened is skipped
// silently.
std::string g_out;

// The window as the screen shows it, frame included.
void capture(HWND window, const char* name)
{
    // Five rounds of repainting and message handling with a 60 ms pause each, about 300 ms in
    // total, let the window and its children reach the screen, because the picture is copied from
    // there.
    for (int i = 0; i < 5; ++i) {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        test::pump();
        Sleep(60);
    }
    RECT r{};
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The device context of the whole screen, not of the window: that is how the frame gets into
    // the picture, and so would anything lying on top of the window.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A positive height makes a bottom-up bitmap, the row order of a BMP file, so the bits can be
    // written out unchanged.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // The bitmap has to leave the device context first, since GDI does not delete one that is
    // still selected.
    SelectObject(dc, old);
    // Rows are padded to a multiple of four bytes: a width of 501 needs 1503 bytes, and (1503 + 3)
    // & ~3 gives 1504.
    const DWORD stride = DWORD((w * 3 + 3) & ~3);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + stride * DWORD(h);
    const std::string path = g_out + "\\" + name + ".bmp";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, f);
        std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, f);
        std::fwrite(bits, stride, std::size_t(h), f);
        std::fclose(f);
    }
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

// The message box of this thread, once it is up.
HWND findMessageBox()
{
    HWND found = nullptr;
    // The result travels through the LPARAM as a pointer to `found`. Returning FALSE ends the
    // enumeration at the first visible window of the dialog class; without one, `found` stays null
    // and the caller tries again later.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            char cls[32] = {};
            GetClassNameA(w, cls, sizeof cls);
            if (std::string(cls) == "#32770" && IsWindowVisible(w)) {
                *reinterpret_cast<HWND*>(p) = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// A timer callback has no parameter for data of its own, so the picture's name reaches it this
// way.
const char* g_boxName = nullptr;
void CALLBACK onBoxTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    if (HWND box = findMessageBox()) {
        // Stopped before the capture, because capture pumps messages and a further tick would
        // photograph and answer the same box again. As long as no box is up, the timer keeps
        // running and looks again 100 ms later.
        KillTimer(nullptr, id);
        capture(box, g_boxName);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
}

void captureMessageBox(win32ui::TfrmMainRML& w, int command, const char* name)
{
    g_boxName = name;
    // Set before the command is sent: SendMessage comes back only after the box has closed, and it
    // is the box's own message loop that delivers the ticks.
    SetTimer(nullptr, 0, 100, onBoxTimer);
    SendMessageA(w.Handle, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zrml_win32ui_screenshots <output folder>\n");
        return 2;
    }
    g_out = argv[1];
    test::Win32Fixture shell;
    // The fixture's constructor has switched test mode on; the pictures need real boxes, so this
    // must come after it.
    win32ui::MessageBoxes::setTestMode(false);
    const std::string folder = shell.tmp.file("missions");
    fs::create_directories(folder);
    const std::string miz = test::buildArchive(
        folder, "my_test_mission.miz",
        {{"l10n/DEFAULT/dictionary", "dictionary = {}\n"}, {"mission", test::kEditorMission}});

    win32ui::Program& p = shell.start();
    win32ui::TfrmMainRML& w = *p.main();
    SetForegroundWindow(w.Handle);
    capture(w.Handle, "main-log");
    {
        // Armed before the drop, because dropFiles returns only when the run and its dialog are
        // over. Row 1 is ticked for the picture; the two clicks after it then finish the dialog.
        test::ModalAnswer answer(*p.reqMods(), [&] {
            test::clickCheckBox(*p.reqMods(), 1);
            capture(p.reqMods()->Handle, "reqmods-during-run");
            test::click(p.reqMods()->btnSelectAll);
            test::click(p.reqMods()->btnRemoveSelected);
        });
        test::dropFiles(w, {miz});
    }
    capture(w.Handle, "main-after-run");
    {
        test::ModalAnswer answer(*p.about(), [&] {
            capture(p.about()->Handle, "about");
            test::click(p.about()->Button1);
        });
        p.main()->presenter().lblTarvoskClick();
    }
    {
        test::ModalAnswer answer(*p.instructions(), [&] {
            capture(p.instructions()->Handle, "instructions");
            PostMessageA(p.instructions()->Handle, WM_CLOSE, 0, 0);
        });
        SendMessageA(w.Handle, WM_COMMAND, MAKEWPARAM(IDM_INSTRUCTIONS, 0), 0);
    }
    captureMessageBox(w, IDM_ABOUT, "program-info");
    captureMessageBox(w, IDM_INFO, "version-info");
    return 0;
}
