#pragma once
#include <string>

namespace zrml::cli {

// A private folder under the system's temporary folder (mode 0700), removed
// with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir(); // throws std::runtime_error
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // With a trailing separator.
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

// Makes dir the current directory again when it goes (the engine leaves the
// process in the archive's folder).
class CurrentDirRestorer {
public:
    explicit CurrentDirRestorer(std::string dir) : dir_(std::move(dir)) {}
    ~CurrentDirRestorer();

private:
    std::string dir_;
};

} // namespace zrml::cli
