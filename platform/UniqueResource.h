#pragma once
// Owners for what the system hands out and wants back: a descriptor, a
// handle, a key, a search, a GDI object. The owner frees what it holds with
// itself, on every way out; it can be moved on but not copied. ScopeExit runs
// the second call of a pair that has no owner (attributes to destroy, a
// state to undo) on every way out of the scope.
#include <utility>

namespace zrml::platform {

// Traits name the resource:
//   using Handle = ...;
//   static Handle none();        // the value that holds nothing
//   static bool holds(Handle h); // false for none() and any other "no resource" value
//   static void free(Handle h);  // called once for each held value
// A value that holds() refuses (INVALID_HANDLE_VALUE beside null, say) is
// kept as none().
template <typename Traits> class UniqueResource {
public:
    using Handle = typename Traits::Handle;

    UniqueResource() = default;
    explicit UniqueResource(Handle h) : h_(adopted(h)) {}
    ~UniqueResource() { reset(); }
    UniqueResource(UniqueResource&& other) noexcept : h_(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;

    Handle get() const { return h_; }
    bool valid() const { return Traits::holds(h_); }
    explicit operator bool() const { return valid(); }
    // Gives the resource up without freeing it.
    Handle release() { return std::exchange(h_, Traits::none()); }
    // Frees what is held (a failure to free is not the caller's to handle)
    // and takes h.
    void reset(Handle h = Traits::none())
    {
        const Handle old = std::exchange(h_, adopted(h));
        if (Traits::holds(old))
            Traits::free(old);
    }

private:
    static Handle adopted(Handle h) { return Traits::holds(h) ? h : Traits::none(); }

    Handle h_ = Traits::none();
};

// The traits of a resource named by a pointer or a handle, null for none,
// freed by Free (whose result, if any, is not the owner's caller's).
template <typename H, auto Free> struct NullableHandle {
    using Handle = H;
    static H none() { return nullptr; }
    static bool holds(H h) { return h != nullptr; }
    static void free(H h) { Free(h); }
};

// The traits of a descriptor: a number from 0, -1 for none, closed by Close.
template <auto Close> struct Descriptor {
    using Handle = int;
    static int none() { return -1; }
    static bool holds(int fd) { return fd >= 0; }
    static void free(int fd) { Close(fd); }
};

// Calls f when the scope ends, however it ends.
template <typename F> class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() { f_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F f_;
};

} // namespace zrml::platform
