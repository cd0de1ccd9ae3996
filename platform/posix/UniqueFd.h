#pragma once
// A file descriptor, and a directory stream, that is closed with its owner,
// on every way out.
#include <dirent.h>
#include <unistd.h>

#include "platform/UniqueResource.h"

namespace zrml::platform {

using UniqueFd = UniqueResource<Descriptor<&::close>>;
using UniqueDir = UniqueResource<NullableHandle<DIR*, &closedir>>;

} // namespace zrml::platform
