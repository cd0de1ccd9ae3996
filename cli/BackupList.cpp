#include "cli/BackupList.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/FileSystem.h"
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

std::vector<Listed> readList(const std::string& listPath)
{
    std::vector<Listed> out;
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(toFsPath(listPath), ec)))
        return out;
    std::ifstream in(toStreamPath(listPath), std::ios::binary);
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
        // Only a plain name beside the archive: a line edited to point
        // elsewhere is not ours to follow.
        if (!l.name.empty() && l.name.find_first_of("/\\") == std::string::npos && l.name != "." &&
            l.name != "..")
            out.push_back(std::move(l));
    }
    return out;
}

// Through a new file renamed over the list: the list is either old or new.
bool writeList(const std::string& listPath, const std::vector<Listed>& list)
{
    const std::string temporary = listPath + ".new";
    {
        std::ofstream out(toStreamPath(temporary), std::ios::binary | std::ios::trunc);
        out << kHeader << '\n';
        for (const Listed& l : list)
            out << l.identity.device << ' ' << l.identity.file << ' ' << l.identity.size << ' '
                << l.identity.writeTime << ' ' << l.name << '\n';
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    fs::rename(toFsPath(temporary), toFsPath(listPath), ec);
    if (ec)
        fs::remove(toFsPath(temporary), ec);
    return !ec;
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
    std::vector<Listed> listed;
    for (Listed& l : readList(listPath)) {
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
    writeList(listPath, kept);
    return result;
}

} // namespace zrml::cli
