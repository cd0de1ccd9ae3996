#include "cli/ScratchDir.h"

#include <filesystem>
#include <stdexcept>

#include "platform/FileSystem.h"
#include "text/Paths.h"

namespace zrml::cli {

namespace {

// The process's id in the name tells a later run whose folder it is.
constexpr const char* kPrefix = "zorvelt-rml-";

} // namespace

ScratchDir::ScratchDir()
{
    // What a list or dry run that was killed left behind.
    platform::removeLeftoverTempFolders(kPrefix);
    try {
        folder_ = platform::makePrivateTempFolder(kPrefix + std::to_string(platform::processId()) + "-");
    } catch (const platform::FileError& e) {
        throw std::runtime_error(std::string("cannot make a temporary folder: ") + e.what());
    }
}

ScratchDir::~ScratchDir()
{
    try {
        platform::deleteTree(folder_);
    } catch (...) {
    }
}

CurrentDirRestorer::~CurrentDirRestorer()
{
    if (dir_.empty())
        return;
    std::error_code ec;
    std::filesystem::current_path(toFsPath(dir_), ec);
    if (ec)
        std::filesystem::current_path(toFsPath(dir_).root_path(), ec);
}

} // namespace zrml::cli
