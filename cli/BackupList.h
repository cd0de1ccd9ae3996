#pragma once
// The backups that this program made of an archive, kept in a list beside it
// (".<archive name>.zrml-backups"), so that --keep-backups removes those and
// never a file of the user's with a similar name. Each line names a backup
// with the identity it had when it was made; a file at that name that is no
// longer the same file, size and last-write time is no longer ours.
#include <string>
#include <vector>

namespace zrml::cli {

std::string backupListPath(const std::string& archive);

struct KeptBackups {
    std::vector<std::string> removed; // older backups removed
    std::vector<std::string> kept;    // older backups that could not be removed, with why
    std::vector<std::string> notes;   // a list not used or not written, with why
};

// Adds the backup just made of archive to the archive's list, then removes
// the listed backups beyond the newest keep ones. Only names of the backup
// form beside the archive are taken from the list, and only from a list that
// is the user's own and that no one else may write; any other list removes
// nothing.
KeptBackups keepNewestBackups(const std::string& archive, const std::string& backup, unsigned keep);

} // namespace zrml::cli
