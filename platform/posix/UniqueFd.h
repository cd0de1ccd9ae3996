#pragma once
// A file descriptor, and a directory stream, that is closed with its owner,
// on every way out.
#include <dirent.h>
#include <unistd.h>

#include "platform/UniqueResource.h"

namespace zrml::platform {

struct FdTraits {
    using Handle = int;
    static int none() { return -1; }
    static bool holds(int fd) { return fd >= 0; }
    // A close error is not for the owner's caller.
    static void free(int fd) { ::close(fd); }
};
using UniqueFd = UniqueResource<FdTraits>;

struct DirTraits {
    using Handle = DIR*;
    static DIR* none() { return nullptr; }
    static bool holds(DIR* dir) { return dir != nullptr; }
    static void free(DIR* dir) { closedir(dir); }
};
using UniqueDir = UniqueResource<DirTraits>;

} // namespace zrml::platform
