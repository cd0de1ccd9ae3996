#include "platform/FileSystem.h"

#include <atomic>

// The switch for hard links is the same on every platform.
namespace zrml::platform {

namespace {
std::atomic<bool> linksAllowed{true};
} // namespace

void allowHardLinks(bool allowed)
{
    linksAllowed = allowed;
}

bool hardLinksAllowed()
{
    return linksAllowed;
}

} // namespace zrml::platform
