#include "platform/Interrupt.h"

#include <atomic>
#include <map>
#include <mutex>

#include <windows.h>

namespace zrml::platform {

namespace {

// The POSIX numbers the tool reports by: Ctrl+C and Ctrl+Break stand for
// SIGINT, a closed console (or the session's end) for SIGHUP.
constexpr int kSigInt = 2, kSigHup = 1;

std::atomic<int> g_signal{0};
std::atomic<const char*> g_name{nullptr};

struct Child {
    HANDLE handle;
    InterruptibleChild::Kind kind;
};

std::mutex& childMutex()
{
    static std::mutex m;
    return m;
}
std::map<unsigned long, Child>& children()
{
    static std::map<unsigned long, Child> c;
    return c;
}
unsigned long g_nextId = 0;

// A 7-Zip's job ends it with everything it started. A child run shares the
// tool's console, gets the same event and cleans up itself; only a request
// that did not come through the console ends it from here.
void endChild(const Child& c, bool fromConsole)
{
    if (c.kind == InterruptibleChild::Kind::SevenZip) {
        if (!TerminateJobObject(c.handle, 1))
            TerminateProcess(c.handle, 1);
    } else if (!fromConsole) {
        TerminateProcess(c.handle, 1);
    }
}

void endChildren(bool fromConsole)
{
    const std::lock_guard<std::mutex> lock(childMutex());
    for (const auto& [id, child] : children())
        endChild(child, fromConsole);
}

void mark(int signal, const char* name, bool fromConsole)
{
    int none = 0;
    if (g_signal.compare_exchange_strong(none, signal))
        g_name = name;
    endChildren(fromConsole);
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
        mark(kSigInt, "Ctrl+C", true);
        return TRUE;
    case CTRL_BREAK_EVENT:
        mark(kSigInt, "Ctrl+Break", true);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        mark(kSigHup, "the console's closing", true);
        // The process ends as soon as this returns: the run gets the few
        // seconds Windows allows to remove its files, and main's end ends it.
        Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void watchForInterrupts()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

int interruptSignal()
{
    return g_signal.load();
}

std::string interruptName()
{
    const char* name = g_name.load();
    return interrupted() && name ? name : "";
}

int interruptExitStatus()
{
    return 128 + interruptSignal();
}

void throwIfInterrupted()
{
    if (interrupted())
        throw Interrupted("interrupted by " + interruptName());
}

void requestInterrupt(int signal)
{
    mark(signal, signal == kSigHup ? "SIGHUP" : signal == kSigInt ? "SIGINT" : "SIGTERM", false);
}

void clearInterrupt()
{
    g_signal = 0;
}

InterruptibleChild::InterruptibleChild(void* handle, Kind kind)
{
    const std::lock_guard<std::mutex> lock(childMutex());
    id_ = ++g_nextId;
    children()[id_] = Child{handle, kind};
    if (interrupted())
        endChild(children()[id_], false);
}

InterruptibleChild::~InterruptibleChild()
{
    const std::lock_guard<std::mutex> lock(childMutex());
    children().erase(id_);
}

} // namespace zrml::platform
