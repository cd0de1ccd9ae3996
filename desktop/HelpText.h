#pragma once
// The texts of the help windows and messages that both desktop programs
// show, free of any toolkit: the Instructions window's lines, the program's
// title and the two messages of the Help menu. Each front end fills in what
// its platform gives (labels, the upper-cased file name, the date text).
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "desktop/WindowDesign.h"

namespace zrml::desktop {

// The main window's caption and the maker's credit line at its bottom.
inline constexpr const char* kMainWindowTitle = "Zorvelt for DCS World";
inline constexpr const char* kCreditLine = "Zorvelt RML - made for DCS World mission makers";
// The hints of the main window's controls.
inline constexpr const char* kOpenHint = "Open a DCS mission file (.miz)";
inline constexpr const char* kSaveHint = "Save log to file (.log)";
inline constexpr const char* kClearHint = "Clear all";
inline constexpr const char* kLogHint = "Open or Drop a mission file here ...";
inline constexpr const char* kCreditHint = "About this utility";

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

// One line of a message shown as a table: the caption before the line's first
// tab run and the value after it. A line without a tab fills the whole row.
// The tab run stays for a box that lines tabs up itself.
struct MessageRow {
    std::string caption;
    std::string value;
    bool wholeRow = false;
    std::string tabs;
};
// The About window's labels that the messages and the run's header read.
enum class AboutLabel { Product, Description, Version, Copyright, Comments, Author };

// The program's facts as the About window's labels and text operations hold
// them (8-bit text in the system code page).
class ProgramFacts {
public:
    virtual ~ProgramFacts() = default;
    virtual std::string exeFileName() const = 0; // without folder, with extension
    std::string upperExeFileName() const;        // upper-cased in the system's locale
    virtual std::string userAtComputer() const { return GetUserAtComputer(); }
    virtual std::string exeDateText() const = 0; // the executable's date, computed now
    virtual std::string labelText(AboutLabel label) const = 0;

    // The About window's text operations, the same in both programs.
    std::string GetLocalUserName() const;
    std::string GetLocalComputerName() const;
    std::string GetUserAtComputer() const; // user "@" computer
};

// The About window's FormCreate after its title: reads the executable's
// version resource once and gives the value labels their texts, in this
// order: product name, file name, date, version, description, comments,
// copyright, author. Raises, before any label is set, when the resource
// cannot be read (the labels then keep their design texts).
using SetAboutLabel = std::function<void(AboutLabelId, const std::u16string&)>;
void fillAboutLabels(const std::u16string& exePath, const std::u16string& fileName,
                     const std::u16string& dateText, const SetAboutLabel& set);

// The values of the version-information message, from the About window's facts.
VersionInfoValues versionInfoValues(const ProgramFacts& facts);
// The two messages of the Help menu, from the About window's facts.
std::string programInfoMessage(const ProgramFacts& facts);
std::string versionInfoMessage(const ProgramFacts& facts);

// The rows of a message whose lines are separated by carriage returns, as both
// programs show the version-information message: every value in one column.
std::vector<MessageRow> messageRows(const std::string& message);

} // namespace zrml::desktop
