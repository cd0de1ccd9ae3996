#pragma once
// The archives that a command's PATH arguments stand for.
#include <string>
#include <vector>

namespace zrml::cli {

struct ArchivePath {
    std::string path;  // absolute, lexically normal
    std::string error; // why it cannot be processed; empty when it can
};

// A file stands for itself; a folder for every .miz below it (extension in
// any letter case), in sorted path order. Working folders that a run left
// behind are passed over: the copies in them are not the user's archives.
// Symbolic links to folders are not followed. A path that does not exist
// gives an entry with an error.
// Folders without any .miz are added to emptyFolders when it is given.
std::vector<ArchivePath> expandArchivePaths(const std::vector<std::string>& args,
                                            std::vector<std::string>* emptyFolders = nullptr);

} // namespace zrml::cli
