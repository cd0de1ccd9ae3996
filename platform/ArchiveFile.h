#pragma once
// The built-in archive engine's file access: an archive read at offsets, and
// a new archive written from new bytes and ranges of the old one, which the
// system copies itself where it can (copy_file_range, reflinks).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace zrml::platform {

// A file opened for reading; throws FileError when it cannot be opened.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    std::uint64_t size() const;
    // Gives how many bytes were there (fewer only at the file's end).
    std::size_t readAt(std::uint64_t offset, char* out, std::size_t n) const;
    std::intptr_t handle() const { return handle_; }

private:
    std::intptr_t handle_;
};

// A file made afresh (an existing one at the name is refused), open to the
// running user; throws FileError. A file not closed by close() is removed.
class NewFile {
public:
    explicit NewFile(const std::string& path);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    void write(std::string_view bytes);
    // Overwrites bytes already written, at offset (a header filled in late).
    void writeAt(std::uint64_t offset, std::string_view bytes);
    // Appends size bytes of source from offset.
    void copyFrom(const ReadOnlyFile& source, std::uint64_t offset, std::uint64_t size);
    void close();

private:
    std::string path_;
    std::intptr_t handle_;
    std::uint64_t written_ = 0;
};

} // namespace zrml::platform
