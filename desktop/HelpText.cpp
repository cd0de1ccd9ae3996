/*
 * Supplies the texts the desktop windows show: the instructions, the title, and the program and
 * version messages. The message functions come in pairs: one takes a ProgramFacts, collects the
 * values from it and hands them to the other, which only formats. versionInfoMessage separates its
 * lines with carriage returns and its labels from their values with tabs, and messageRows takes
 * text of that form apart again, so the two must agree on these characters. fillAboutLabels works
 * separately, from the version data of a program file.
 */
#include "desktop/HelpText.h"

#include "platform/AnsiText.h"
#include "platform/UserInfo.h"
#include "verinfo/uAppVerInfo.h"

#include <cctype>
#include <iterator>

namespace zrml::desktop {

namespace {

constexpr const char* kRule = "=======================================================================";
constexpr const char* kThinRule = "-----------------------------------------------------------------------";

} // namespace

const std::array<const char*, 39>& instructionLines()
{
    // Neighbouring literals without a comma between them join into one line, so the commas alone
    // mark where a line ends. A lost comma would merge two lines and leave a null pointer at the
    // end of the array, without a compile error. Adding or removing a line means changing the 39
    // here, in the return type and in the header's declaration.
    static const std::array<const char*, 39> lines = {
        "ZORVELT Utility (V2) for DCS World",
        "",
        " This utility allows you to check and modify the Required Modules List (RML). The RML is an "
        "intrinsic "
        "part of a DCS mission file (*.miz). The RML lists external mods, e.g. like the free 'Community "
        "SkyHawk "
        "A-4E-C' or the 'OV-10 Bronco', which are indeed not integral part of DCS, but which can anyway be "
        "embedded in a mission.",
        "",
        " Generally, all DCS modules - except the external mods - are managed and displayed by DCS itself. "
        "Hence "
        "a client will properly perceive the shape of a DCS module (flown by another player), even if that "
        "module "
        "is not installed on his PC.",
        " In contrast, external mods, are only known to the server/client PCs on which they are installed. "
        "This "
        "means, although a mod might indeed be part of a mission, if that mod is not installed on a client "
        "PC, "
        "then it might neither be controlled nor properly be displayed by DCS on that client PC.",
        " Therefore, if an external mod is embedded in a mission, then an according entry is added to the "
        "RML, in "
        "order to prevent a client from joining the mission, if that mod is not istalled on his PC.",
        "",
        " Luckily, this ZORVELT utility allows to bypass this restriction by removal of selected or all RML "
        "entries. Hence, using this utility, you can grant clients without the respective external mods to "
        "anyway "
        "access a mission, which has embedded external mods.",
        " However be aware that clients without mods will only see a default shape (SU-27? for airplanes) "
        "instead "
        "of the real shape of an external mod flown by another player. And also be aware that the RML of a "
        "mission is automatically re-established as soon as you modify/save a mission within the DCS Mission "
        "Editor, so you have to re-adjust the RML using this utility again.",
        "",
        kRule,
        "IMPORTANT:",
        kThinRule,
        " a) In contrast to version 1 of the ZORVELT utility, THIS VERSION 2 supports automated modification "
        "of a "
        "*.miz file, without the need to manually unzip/modify/replace the 'mission' file as part of a .miz "
        "archive",
        " b) To do this, THIS VERSION 2 relies on the 7-Zip tool being present on your PC: the utility lets "
        "it "
        "un-zip the 'mission' file from a .miz archive and re-zip it into the archive. Best install 7-Zip, "
        "so "
        "that the utility finds it by itself through the Windows registry. More about 7-Zip: "
        "https://www.7-zip.org/",
        " c) Instead of an installed 7-Zip you may use its portable version, which you can get e.g. from "
        "https://portableapps.com/. In that case give the utility a registry entry 'Path' that names the "
        "folder "
        "of the executable; for a 'HowTo' see the User Guide in this project's README.",
        " d) It is strongly recommended to use the latest version of the 7-Zip tool.",
        kRule,
        "",
        "How to use VERSION 2 of the ZORVELT utility:",
        "",
        "1. Start the ZORVELT utility. The tool's main form pops up.",
        "",
        "2. Drag'n'drop a DCS mission file (*.miz) onto the utility's main form.",
        "",
        "2a. You can also use the Open File Dialog to navigate to the location of the '.miz' file and to "
        "select a "
        "mission.",
        "",
        "3. Subsequently the automatic processing will scan the .miz archive and will present any active RML "
        "entries in a dedicated RML Configuration form.",
        "",
        "4. On the RML Configuration form, you then select any or all entries which you want to have "
        "removed.",
        " Take note that removal means deactivation and not deletion. Hence you can anytime re-activate a "
        "deactivated entry by replacing the double-dash (--) with a bracket-double-quote ([\") inside the "
        "RML "
        "section within the 'mission' file.",
        "",
        "5. After a click on the 'Remove Selected' button of the RML Configuration form, the selected "
        "entries are "
        "neutralized and the .miz file is updated accordingly.",
        "Take note that a backup file of the .miz is created before executing any modifications. Backup .miz "
        "files will be renamed with their date/time as new extension (e.g. 'my_test_mission.miz' to "
        "'my_test_mission.20230130_001636').",
        "",
        "6. Repeat steps 2 to 5 for each DCS mission (.miz) which you want to modify accordingly.",
        "",
        " All work is executed in a temporary working subfolder (tmp-rml-7z) which is automatically deleted "
        "after finishing.",
    };
    return lines;
}

std::string applicationTitle(const std::string& exeFileName)
{
    // Cuts at the first dot, not the last: "my.tool.exe" gives "my". Without a dot, find returns
    // npos and the whole name is kept.
    std::string title = exeFileName.substr(0, exeFileName.find('.'));
    // Starts at 1 so that the first letter keeps its case: "ZORVELT-RML.exe" becomes
    // "Zorvelt-rml". An empty title skips the loop.
    for (std::size_t i = 1; i < title.size(); ++i)
        title[i] = char(std::tolower(static_cast<unsigned char>(title[i])));
    return title;
}

std::string programInfoMessage(const std::string& upperExeName, const std::string& version,
                               const std::string& userAtComputer)
{
    // Breaks its lines with "\n", unlike the version message, so messageRows would not split this
    // text into rows. The name is used as given; the ProgramFacts overload passes it in upper
    // case.
    return "Program: " + upperExeName + " - DCS: Zorvelt" + "\nVersion: " + version +
           "\nUser: " + userAtComputer + "\n\nAutomated RML configuration using 7-Zip tool.";
}

std::string versionInfoMessage(const VersionInfoValues& v)
{
    // Version and Author have two tabs after the label, the others one. messageRows accepts a run
    // of tabs and hands it back with the row, so the number can differ from line to line.
    const std::string lines[] = {
        "Program Version Information:", "",
        "Product:\t" + v.product,       "Description:\t" + v.description,
        "Executable:\t" + v.executable, "Date/Time:\t" + v.dateTime,
        "Version:\t\t" + v.version,     "Copyright:\t" + v.copyright,
        "Comments:\t" + v.comments,     "Author:\t\t" + v.author,
    };
    // The first line is taken before the loop, so a separator stands only between lines: ten lines
    // give nine carriage returns and no empty row at the end.
    std::string text = lines[0];
    for (std::size_t i = 1; i < std::size(lines); ++i)
        text += "\r" + lines[i];
    return text;
}

std::string programInfoMessage(const ProgramFacts& facts)
{
    return programInfoMessage(facts.upperExeFileName(), facts.labelText(AboutLabel::Version),
                              facts.userAtComputer());
}

std::string versionInfoMessage(const ProgramFacts& facts)
{
    return versionInfoMessage(versionInfoValues(facts));
}

std::string ProgramFacts::upperExeFileName() const
{
    return platform::upperCaseAnsi(exeFileName());
}

void fillAboutLabels(const std::u16string& exePath, const std::u16string& fileName,
                     const std::u16string& dateText, const SetAboutLabel& set)
{
    const TAppVerInfo info(exePath);
    // The translation is fetched once and passed to every lookup below, so the version texts all
    // come from the same language block. The file name and the date are not looked up; they are
    // the caller's own texts, passed on unchanged.
    const std::u16string translation = info.GetTranslation();
    set(AboutLabelId::ProductName, info.GetProductName(translation));
    set(AboutLabelId::FileName, fileName);
    set(AboutLabelId::Date, dateText);
    set(AboutLabelId::Version, info.GetFileVersion(translation));
    set(AboutLabelId::Description, info.GetFileDescription(translation));
    set(AboutLabelId::Comment, info.GetComments(translation));
    set(AboutLabelId::Copyright, info.GetLegalCopyright(translation));
    set(AboutLabelId::Author, info.GetAuthor(translation));
}

std::string ProgramFacts::GetLocalUserName() const
{
    return platform::localUserName();
}

std::string ProgramFacts::GetLocalComputerName() const
{
    return platform::localComputerName();
}

std::string ProgramFacts::GetUserAtComputer() const
{
    // The "@" is added whatever the two calls return, so an empty name still leaves it in the
    // text.
    return GetLocalUserName() + "@" + GetLocalComputerName();
}

// Gathers the values for the version message. The executable's name keeps its case here, whereas
// the program message uses upperExeFileName. The name and date come from their own methods, the
// other six from the labels.
VersionInfoValues versionInfoValues(const ProgramFacts& facts)
{
    VersionInfoValues v;
    v.product = facts.labelText(AboutLabel::Product);
    v.description = facts.labelText(AboutLabel::Description);
    v.executable = facts.exeFileName();
    v.dateTime = facts.exeDateText();
    v.version = facts.labelText(AboutLabel::Version);
    v.copyright = facts.labelText(AboutLabel::Copyright);
    v.comments = facts.labelText(AboutLabel::Comments);
    v.author = facts.labelText(AboutLabel::Author);
    return v;
}

// Splits a message at its carriage returns and each line at its first run of tabs. For example,
// "Version:\t\t1.2" gives the label "Version:", the value "1.2", false, and the two tabs. An empty
// message gives one row with empty text, so the result is never empty.
std::vector<MessageRow> messageRows(const std::string& message)
{
    std::vector<MessageRow> rows;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = message.find('\r', start);
        const std::string line =
            message.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t tab = line.find('\t');
        // A line without a tab, such as the heading or the blank line under it, becomes a row of
        // text alone, marked true.
        if (tab == std::string::npos) {
            rows.push_back({line, {}, true, {}});
        } else {
            // Skips just the first run of tabs; later ones stay in the value. When nothing follows
            // the tabs, value stops at the line's size, where substr is still valid and gives an
            // empty text.
            std::size_t value = tab;
            while (value < line.size() && line[value] == '\t')
                ++value;
            rows.push_back({line.substr(0, tab), line.substr(value), false, line.substr(tab, value - tab)});
        }
        // Tested after the row is added, so the last line is kept although no carriage return
        // follows it.
        if (end == std::string::npos)
            return rows;
        // May equal the message's size when it ends in a carriage return; the next pass then adds
        // one empty row and returns.
        start = end + 1;
    }
}

} // namespace zrml::desktop
