#pragma once
// A Windows handle (and below, a registry key, a file search, a C runtime
// descriptor and a GDI object) that is closed with its owner, on every way
// out. Both of the system's "no handle" values (null and INVALID_HANDLE_VALUE)
// hold none.
#include <io.h>
#include <windows.h>

#include "platform/UniqueResource.h"

namespace zrml::platform {

struct HandleTraits {
    using Handle = HANDLE;
    static HANDLE none() { return nullptr; }
    static bool holds(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void free(HANDLE h) { CloseHandle(h); }
};
using UniqueHandle = UniqueResource<HandleTraits>;

// An open registry key. The predefined root keys (HKEY_LOCAL_MACHINE and the
// like) are never held by one.
using UniqueHKey = UniqueResource<NullableHandle<HKEY, &RegCloseKey>>;

// A FindFirstFile search, ended by FindClose, not CloseHandle.
struct FindTraits : HandleTraits {
    static void free(HANDLE h) { FindClose(h); }
};
using UniqueFind = UniqueResource<FindTraits>;

// A C runtime descriptor (_open, _dup), closed by _close.
using UniqueCrtFd = UniqueResource<Descriptor<&_close>>;

// A GDI object of the program's own (a font, a brush, a bitmap), deleted by
// DeleteObject; never a stock object.
template <typename H> using UniqueGdiObject = UniqueResource<NullableHandle<H, &DeleteObject>>;

// A cursor the program made (CreateCursor, CreateIconIndirect), destroyed by
// DestroyCursor; never a shared one from LoadCursor.
using UniqueCursor = UniqueResource<NullableHandle<HCURSOR, &DestroyCursor>>;

// The two handles of a started process, closed together.
struct OwnedProcess {
    UniqueHandle process;
    UniqueHandle thread;

    OwnedProcess() = default;
    explicit OwnedProcess(const PROCESS_INFORMATION& info) : process(info.hProcess), thread(info.hThread) {}
};

} // namespace zrml::platform
