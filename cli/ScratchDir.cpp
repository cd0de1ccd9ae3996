#include "cli/ScratchDir.h"

#include <unistd.h>

#include <cerrno>
#ifdef _WIN32
#include <random>
#endif
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/FileSystem.h"

namespace zrml::cli {

ScratchDir::ScratchDir()
{
#ifdef _WIN32
    // The temporary folder lies in the user's own profile; a fresh name that
    // the creation itself claims is enough.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate =
            std::filesystem::temp_directory_path() / ("zorvelt-rml-" + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            folder_ = candidate.string() + "\\";
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvelt-rml-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error(std::string("cannot make a temporary folder: ") + std::strerror(errno));
    folder_ = std::string(buf.data()) + "/";
#endif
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
