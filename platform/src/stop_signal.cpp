// The handler only notes the signal; the script player, the frame loops and the calls that block look
// at the note.
#include "platform/stop_signal.hpp"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <cerrno>

namespace platform {
namespace {

volatile std::sig_atomic_t caught = 0;
pthread_t main_thread;
volatile std::sig_atomic_t main_thread_known = 0;

constexpr int stop_signals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void note_signal(int signal) {
    const int saved = errno;  // the interrupted code may be about to read it
#ifndef __EMSCRIPTEN__        // no signal comes to a page, and wasm without threads has no pthread_kill
    if (main_thread_known && !pthread_equal(pthread_self(), main_thread)) {
        // A thread that did not block it: only the main thread's blocked call can be woken.
        pthread_kill(main_thread, signal);
        errno = saved;
        return;
    }
#endif
    if (caught != 0) {  // asked twice: the run is not stopping, so stop it the system's way
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    } else {
        caught = signal;
    }
    errno = saved;
}

sigset_t stop_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : stop_signals) sigaddset(&set, s);
    return set;
}

}  // namespace

void catch_stop_signals() {
    main_thread = pthread_self();
    main_thread_known = 1;
    struct sigaction action {};
    action.sa_handler = note_signal;
    action.sa_flags = 0;  // no SA_RESTART: a blocked call returns, so that the run can stop
    sigemptyset(&action.sa_mask);
    for (const int s : stop_signals) sigaction(s, &action, nullptr);
    const sigset_t set = stop_set();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

int stop_signal() { return caught; }

const char* stop_signal_name(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

#ifndef __EMSCRIPTEN__
namespace {

// ppoll until it answers, or until a stop signal comes: false then. The signals are held back from the
// check until ppoll lets them in, in one step with the wait.
bool poll_unless_stopped(pollfd* fds, nfds_t count, const timespec* timeout) {
    const sigset_t set = stop_set();
    sigset_t open;
    pthread_sigmask(SIG_BLOCK, &set, &open);
    bool answered = true;
    for (;;) {
        if (stop_signal() != 0) {
            answered = false;
            break;
        }
        if (ppoll(fds, count, timeout, &open) >= 0 || errno != EINTR) break;
    }
    pthread_sigmask(SIG_SETMASK, &open, nullptr);
    return answered;
}

}  // namespace
#endif

bool ready_unless_stopped(int fd, short events) {
#ifdef __EMSCRIPTEN__
    (void)fd, (void)events;
    return true;  // no signal comes to a page
#else
    pollfd p{fd, events, 0};
    return poll_unless_stopped(&p, 1, nullptr);
#endif
}

bool pause_unless_stopped(int milliseconds) {
#ifdef __EMSCRIPTEN__
    ::usleep(static_cast<useconds_t>(milliseconds) * 1000);
    return true;
#else
    const timespec time{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
    return poll_unless_stopped(nullptr, 0, &time);
#endif
}

stop_signals_blocked::stop_signals_blocked() {
    const sigset_t set = stop_set();
    pthread_sigmask(SIG_BLOCK, &set, &before_);
}

stop_signals_blocked::~stop_signals_blocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace platform
