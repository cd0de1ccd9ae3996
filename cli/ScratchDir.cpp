#include "cli/ScratchDir.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/FileSystem.h"

namespace zrml::cli {

ScratchDir::ScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvelt-rml-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error(std::string("cannot make a temporary folder: ") + std::strerror(errno));
    folder_ = std::string(buf.data()) + "/";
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
    if (!dir_.empty() && chdir(dir_.c_str()) != 0)
        (void)chdir("/");
}

} // namespace zrml::cli
