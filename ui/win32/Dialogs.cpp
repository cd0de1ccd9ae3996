/*
 * Puts up the program's message boxes and open dialog, or stands in for them from state kept in
 * this file's globals. In test mode the texts of the boxes are stored instead of shown. A file
 * name set in advance answers the next open request whether or not test mode is on.
 */
#include "ui/win32/Dialogs.h"

#include <commdlg.h>

#include <optional>

#include "desktop/HelpText.h"
#include "text/Paths.h"

namespace zrml::win32ui {

namespace {
bool g_testMode = false;
std::vector<std::string> g_messages;
std::vector<std::string> g_errors;
std::optional<std::string> g_nextFileName;
std::string g_lastTitle;
std::string g_lastFilter;
} // namespace

std::string exePath()
{
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), DWORD(path.size()));
        // A result equal to the buffer size means the path was cut, so the buffer doubles, 260 to
        // 520 and so on, until the path fits with its NUL. A failed call returns 0 and gives an
        // empty path.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string applicationTitle()
{
    return desktop::applicationTitle(ExtractFileName(exePath()));
}

void MessageBoxes::showMessage(HWND owner, const std::string& text)
{
    if (g_testMode) {
        g_messages.push_back(text);
        return;
    }
    MessageBoxA(owner, text.c_str(), applicationTitle().c_str(), MB_OK);
}

void MessageBoxes::showError(HWND owner, const std::string& text)
{
    if (g_testMode) {
        g_errors.push_back(text);
        return;
    }
    MessageBoxA(owner, text.c_str(), applicationTitle().c_str(), MB_OK | MB_ICONERROR);
}

void MessageBoxes::setTestMode(bool on)
{
    g_testMode = on;
}

bool MessageBoxes::testMode()
{
    return g_testMode;
}

const std::vector<std::string>& MessageBoxes::messages()
{
    return g_messages;
}

const std::vector<std::string>& MessageBoxes::errors()
{
    return g_errors;
}

void MessageBoxes::clearRecorded()
{
    // Test mode and a prepared file name stay as they are.
    g_messages.clear();
    g_errors.clear();
}

std::string FileDialogs::getOpenFileName(HWND owner, const std::string& title, const std::string& filter)
{
    g_lastTitle = title;
    g_lastFilter = filter;
    // Asks whether an answer is set, not whether it has text, since an empty one means cancel. It
    // is used up here, so the following request opens a real dialog.
    if (g_nextFileName) {
        std::string answer = *g_nextFileName;
        g_nextFileName.reset();
        return answer;
    }
    // Room for long paths: a name cut to MAX_PATH would name another file.
    std::string buffer(32768, '\0');
    const std::string filterText = filter + '\0'; // the list ends with an empty pair
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filterText.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = DWORD(buffer.size());
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    if (!GetOpenFileNameA(&ofn))
        return {};
    // The name ends at the first NUL; the rest of the 32768 bytes is dropped.
    buffer.resize(buffer.find('\0'));
    return buffer;
}

void FileDialogs::setNextFileName(const std::string& fileName)
{
    g_nextFileName = fileName;
}

const std::string& FileDialogs::lastTitle()
{
    return g_lastTitle;
}

const std::string& FileDialogs::lastFilter()
{
    return g_lastFilter;
}

} // namespace zrml::win32ui
