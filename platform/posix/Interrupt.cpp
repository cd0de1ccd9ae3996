#include "platform/Interrupt.h"

#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace zrml::platform {

namespace {

std::atomic<int> g_signal{0};

struct Child {
    int pid;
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

// A 7-Zip is killed with its whole group (it runs in one of its own, out of
// the terminal's reach); a child run gets SIGTERM and ends its own 7-Zip.
void endChild(const Child& c)
{
    if (c.kind == InterruptibleChild::Kind::SevenZip) {
        kill(-c.pid, SIGKILL);
        kill(c.pid, SIGKILL);
    } else {
        kill(c.pid, SIGTERM);
    }
}

void endChildren()
{
    const std::lock_guard<std::mutex> lock(childMutex());
    for (const auto& [id, child] : children())
        endChild(child);
}

sigset_t watchedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void watchForInterrupts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const sigset_t set = watchedSignals();
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        std::thread([set] {
            while (true) {
                int signal = 0;
                if (sigwait(&set, &signal) == 0)
                    requestInterrupt(signal);
            }
        }).detach();
    });
}

int interruptSignal()
{
    return g_signal.load();
}

std::string interruptName()
{
    switch (interruptSignal()) {
    case 0:
        return {};
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal " + std::to_string(interruptSignal());
    }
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
    // The first signal names the stop; a second one only ends the children again.
    int none = 0;
    g_signal.compare_exchange_strong(none, signal);
    endChildren();
}

void clearInterrupt()
{
    g_signal = 0;
}

InterruptibleChild::InterruptibleChild(int pid, Kind kind)
{
    const std::lock_guard<std::mutex> lock(childMutex());
    id_ = ++g_nextId;
    children()[id_] = Child{pid, kind};
    // A mark set before the child was registered: it ends now.
    if (interrupted())
        endChild(children()[id_]);
}

InterruptibleChild::~InterruptibleChild()
{
    const std::lock_guard<std::mutex> lock(childMutex());
    children().erase(id_);
}

} // namespace zrml::platform
