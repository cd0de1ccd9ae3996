#pragma once
// The texts of the help windows and messages that both desktop programs
// show, free of any toolkit: the Instructions window's lines, the program's
// title and the two messages of the Help menu. Each front end fills in what
// its platform gives (labels, the upper-cased file name, the date text).
#include <array>
#include <string>

namespace zrml::help {

// The maker's credit line at the bottom of the main window.
inline constexpr const char* kCreditLine = "Zorvelt RML - made for DCS World mission makers";

// The Instructions window's text, one entry a line, in the order shown.
const std::array<const char*, 39>& instructionLines();

// The application title as the platform makes it from the executable's file
// name: the name up to its first dot, every character after the first in
// ASCII lower case.
std::string applicationTitle(const std::string& exeFileName);

// The About menu item's message: three lines, an empty line and a closing
// sentence, separated by line feeds. upperExeName is the executable's file
// name already upper-cased by the system's locale.
std::string programInfoMessage(const std::string& upperExeName, const std::string& version,
                               const std::string& userAtComputer);

// The values of the Info menu item's message, in the order it lists them.
struct VersionInfoValues {
    std::string product;
    std::string description;
    std::string executable;
    std::string dateTime;
    std::string version;
    std::string copyright;
    std::string comments;
    std::string author;
};

// The Info menu item's message: lines separated by a single carriage return,
// none after the last; a tab (two after the short captions) before each value.
std::string versionInfoMessage(const VersionInfoValues& values);

} // namespace zrml::help
