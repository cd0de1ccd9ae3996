#include "cli/ScratchDir.h"

#include <filesystem>
#include <stdexcept>

#include "platform/FileSystem.h"

namespace zrml::cli {

ScratchDir::ScratchDir()
{
    try {
        folder_ = platform::makePrivateTempFolder("zorvelt-rml-");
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
    std::filesystem::current_path(dir_, ec);
    if (ec)
        std::filesystem::current_path(std::filesystem::path(dir_).root_path(), ec);
}

} // namespace zrml::cli
