/*
 * Makes each argument absolute, asks the file system what stands there, and adds to one list an
 * error entry, the file itself or the sorted archives of a folder. Results keep the order of the
 * arguments. Nothing is dropped as a duplicate, so a file named outright and also found in a named
 * folder gives two entries.
 */
#include "cli/ArchivePaths.h"

#include <algorithm>
#include <filesystem>

#include "text/Ascii.h"
#include "text/Paths.h"
#include "work/WorkFolder.h"

namespace zrml::cli {

namespace fs = std::filesystem;

std::vector<ArchivePath> expandArchivePaths(const std::vector<std::string>& args,
                                            std::vector<std::string>* emptyFolders)
{
    std::vector<ArchivePath> out;
    for (const std::string& arg : args) {
        const fs::path path = fs::absolute(toFsPath(arg)).lexically_normal();
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (!fs::exists(status)) {
            out.push_back({fromFsPath(path), "no such file or folder"});
            continue;
        }
        // A path named outright is taken whatever its extension; only the walk below filters on
        // .miz.
        if (!fs::is_directory(status)) {
            out.push_back({fromFsPath(path), {}});
            continue;
        }
        std::vector<std::string> found;
        try {
            for (auto it = fs::recursive_directory_iterator(path); it != fs::recursive_directory_iterator();
                 ++it) {
                if (it->is_directory() && isWorkFolderName(fromFsPath(it->path().filename()))) {
                    // Keeps the next ++it from descending into this folder.
                    it.disable_recursion_pending();
                    continue;
                }
                if (it->is_regular_file() && text::asciiLower(fromFsPath(it->path().extension())) == ".miz")
                    found.push_back(fromFsPath(it->path()));
            }
        } catch (const fs::filesystem_error& e) {
            // Archives found before the walk failed are still added, after this entry.
            out.push_back({fromFsPath(path), e.code().message()});
        }
        std::sort(found.begin(), found.end());
        if (found.empty() && emptyFolders)
            emptyFolders->push_back(fromFsPath(path));
        for (std::string& file : found)
            out.push_back({std::move(file), {}});
    }
    return out;
}

} // namespace zrml::cli
