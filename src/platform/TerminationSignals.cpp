#include "TerminationSignals.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How long the ending steps and the Firebird shutdown may take before the
// process ends without them.
constexpr auto kEndingBound = std::chrono::seconds(8);
constexpr unsigned kFirebirdShutdownMs = 5000;
// The client's reason code for a shutdown the application asked for.
constexpr int kFirebirdAppStopped = -3;

std::atomic<int> receivedSignal{0};
int pipeWrite = -1;

struct Steps {
    std::mutex mutex;
    std::vector<std::function<void()>> steps;
};

Steps& steps()
{
    static Steps s;
    return s;
}

// Ends the process by `sig` with its default action. Only calls that are
// safe in a signal handler: when called from one, the signal stays
// pending until the handler returns and then ends the process.
void endBySignal(int sig)
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

void onSignal(int sig)
{
    int none = 0;
    if (!receivedSignal.compare_exchange_strong(none, sig)) {
        // Asked again while ending: no more waiting.
        endBySignal(sig);
        return;
    }
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    if (::write(pipeWrite, &byte, 1) != 1)
        endBySignal(sig);
    errno = saved;
}

void runEnding(int sig)
{
    // The steps and the shutdown run on a thread of their own, bounded:
    // a step that hangs must not keep the program alive.
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    std::thread([done] {
        std::vector<std::function<void()>> todo;
        {
            std::lock_guard<std::mutex> g(steps().mutex);
            todo = steps().steps;
        }
        for (const auto& step : todo)
            if (step)
                step();
        shutDownFirebird();
        std::lock_guard<std::mutex> g(done->mutex);
        done->done = true;
        done->cv.notify_all();
    }).detach();
    {
        std::unique_lock<std::mutex> lock(done->mutex);
        done->cv.wait_for(lock, kEndingBound, [&] { return done->done; });
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    endBySignal(sig);
    // Not reached: the default action of every signal handled here ends
    // the process.
    ::_exit(128 + sig);
}

void watch(int fd)
{
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &byte, 1);
        if (n == 1)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
    runEnding(byte);
}

} // namespace

void shutDownFirebird()
{
    using Shutdown = int (*)(unsigned, int);
    void* library = ::dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
    void* symbol = library ? ::dlsym(library, "fb_shutdown") : ::dlsym(RTLD_DEFAULT, "fb_shutdown");
    if (symbol)
        reinterpret_cast<Shutdown>(symbol)(kFirebirdShutdownMs, kFirebirdAppStopped);
    if (library)
        ::dlclose(library);
}

void endOnTerminationSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        pipeWrite = fds[1];
        // The watcher takes no signal itself: they reach the handler on
        // another thread, and the watcher only reads what it wrote.
        sigset_t all, previous;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &previous);
        std::thread(watch, fds[0]).detach();
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);

        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : kSignals) {
            // A signal the caller had ignored (nohup, a background job)
            // stays ignored.
            struct sigaction old {};
            if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
                continue;
            ::sigaction(sig, &sa, nullptr);
        }
    });
}

void addTerminationStep(std::function<void()> step)
{
    std::lock_guard<std::mutex> g(steps().mutex);
    steps().steps.push_back(std::move(step));
}

bool terminationRequested() { return receivedSignal.load() != 0; }

} // namespace plat
