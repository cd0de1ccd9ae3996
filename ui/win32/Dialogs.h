#pragma once
// Modal message boxes and the open dialog behind one seam, so that tests can
// answer them in advance instead of waiting for a person. Texts are 8-bit
// text in the system code page, as the ...A calls take them.
#include <windows.h>

#include <string>
#include <vector>

namespace zrml::win32ui {

class MessageBoxes {
public:
    // MessageBoxA with an OK button: it breaks lines at CR and at LF and
    // expands tabs, as the program's messages expect.
    static void showMessage(HWND owner, const std::string& text);
    // The same with the error icon.
    static void showError(HWND owner, const std::string& text);

    // In test mode no box opens: each text is recorded and answered with OK.
    static void setTestMode(bool on);
    static bool testMode();
    static const std::vector<std::string>& messages(); // texts of showMessage, in order
    static const std::vector<std::string>& errors();   // texts of showError, in order
    static void clearRecorded();
};

class FileDialogs {
public:
    // GetOpenFileNameA with the filter in its own form (pairs of display text
    // and pattern, each closed by a NUL); an empty text when cancelled.
    static std::string getOpenFileName(HWND owner, const std::string& title, const std::string& filter);

    // The answer of the next open dialog (an empty text cancels it). While one
    // is set, no dialog opens; the title and filter asked for are recorded.
    static void setNextFileName(const std::string& fileName);
    static const std::string& lastTitle();
    static const std::string& lastFilter();
};

// The running executable's full path, in the system code page.
std::string exePath();
// The application title: the executable's name up to its first dot, every
// character after the first in lower case. Every box carries it.
std::string applicationTitle();

} // namespace zrml::win32ui
