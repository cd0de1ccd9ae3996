#include "cli/BackupList.h"

#include <filesystem>
#include <sstream>

#include "platform/FileSystem.h"
#include "platform/ReplaceFile.h"
#include "text/Paths.h"

namespace zrml::cli {

namespace {

namespace fs = std::filesystem;

struct Listed {
    std::string name; // beside the archive
    platform::FileIdentity identity;
};

constexpr const char* kHeader = "# Backups that zorvelt-rml-cli made of this archive; --keep-backups "
                                "removes only these.";

// The identity of a regular file at path, links not followed.
std::optional<platform::FileIdentity> plainIdentity(const std::string& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(toFsPath(path), ec)))
        return std::nullopt;
    return platform::fileIdentity(path);
}

// The list is small: a line per backup kept.
constexpr std::size_t kMaxListBytes = 1 << 20;

bool allDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether name has the form of a backup of the archive: its name with the
// extension replaced by ".<yyyymmdd_hhmmss>", perhaps with "_<n>" after it.
bool backupNameOf(const std::string& archiveName, const std::string& name)
{
    const std::string stem = ChangeFileExt(archiveName, ".");
    if (!name.starts_with(stem))
        return false;
    const std::string_view stamp = std::string_view(name).substr(stem.size());
    if (stamp.size() < 15 || !allDigits(stamp.substr(0, 8)) || stamp[8] != '_' ||
        stamp.substr(9, 6).find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const std::string_view variant = stamp.substr(15);
    return variant.empty() ||
           (variant.size() <= 4 && variant[0] == '_' && allDigits(variant.substr(1)) && variant[1] != '0');
}

struct ReadList {
    std::vector<Listed> listed;
    std::string distrust; // why the list is not taken, when it is not
};

ReadList readList(const std::string& listPath, const std::string& archiveName)
{
    ReadList out;
    std::string bytes;
    switch (platform::readOwnFile(listPath, kMaxListBytes, bytes)) {
    case platform::OwnFileRead::Read:
        break;
    case platform::OwnFileRead::Missing:
        return out;
    case platform::OwnFileRead::NotOwn:
        out.distrust = "it is not a file of your own that only you may write";
        return out;
    case platform::OwnFileRead::TooLarge:
        out.distrust = "it is larger than a list of backups grows";
        return out;
    case platform::OwnFileRead::Unreadable:
        out.distrust = "it cannot be read";
        return out;
    }
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Listed l;
        if (!(fields >> l.identity.device >> l.identity.file >> l.identity.size >> l.identity.writeTime))
            continue;
        if (fields.get() != ' ')
            continue;
        std::getline(fields, l.name);
        // Only a backup's name beside the archive: a line edited to name
        // another file, here or elsewhere, is not ours to follow.
        if (backupNameOf(archiveName, l.name))
            out.listed.push_back(std::move(l));
    }
    return out;
}

// Through a new file renamed over the list: the list is either old or new.
bool writeList(const std::string& listPath, const std::vector<Listed>& list, std::string& error)
{
    std::ostringstream out;
    out << kHeader << '\n';
    for (const Listed& l : list)
        out << l.identity.device << ' ' << l.identity.file << ' ' << l.identity.size << ' '
            << l.identity.writeTime << ' ' << l.name << '\n';
    return platform::replaceOwnFile(listPath, out.str(), error);
}

} // namespace

std::string backupListPath(const std::string& archive)
{
    return ExtractFilePath(archive) + "." + ExtractFileName(archive) + ".zrml-backups";
}

KeptBackups keepNewestBackups(const std::string& archive, const std::string& backup, unsigned keep)
{
    KeptBackups result;
    const std::string folder = ExtractFilePath(archive);
    const std::string name = ExtractFileName(backup);
    const auto made = plainIdentity(backup);
    // A name the list cannot hold on one line, or a backup elsewhere, is
    // never listed: it stays, as every backup did before.
    if (!made || ExtractFilePath(backup) != folder || name.find_first_of("\r\n") != std::string::npos)
        return result;

    const std::string listPath = backupListPath(archive);
    ReadList read = readList(listPath, ExtractFileName(archive));
    if (!read.distrust.empty()) {
        // Planted or changed by someone else, it could name any file: it is
        // left as it is, and nothing is removed.
        result.notes.push_back("Backup list not used: '" + listPath + "': " + read.distrust +
                               "; no old backup removed (delete the list to start a new one)");
        return result;
    }
    std::vector<Listed> listed;
    for (Listed& l : read.listed) {
        // Still the file that was made, and not the one just made again.
        const auto now = plainIdentity(folder + l.name);
        if (l.name != name && now && *now == l.identity)
            listed.push_back(std::move(l));
    }
    listed.push_back({name, *made});

    std::vector<Listed> stay;
    const std::size_t older = listed.size() > keep ? listed.size() - keep : 0;
    std::vector<std::size_t> toRemove;
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (i >= older)
            stay.push_back(listed[i]);
        else
            toRemove.push_back(i);
    // A backup that cannot be removed stays listed, as the oldest; one
    // removed but still listed (the list not written) is passed over next
    // time, as its name no longer holds that file.
    std::vector<Listed> kept;
    for (std::size_t i : toRemove) {
        const std::string path = folder + listed[i].name;
        try {
            platform::deleteFile(path);
            result.removed.push_back(path);
        } catch (const std::exception& e) {
            result.kept.push_back(path + ": " + e.what());
            kept.push_back(listed[i]);
        }
    }
    kept.insert(kept.end(), stay.begin(), stay.end());
    std::string error;
    if (!writeList(listPath, kept, error))
        result.notes.push_back("Backup list not written: '" + listPath + "': " + error);
    return result;
}

} // namespace zrml::cli
