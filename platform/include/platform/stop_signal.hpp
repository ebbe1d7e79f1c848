#pragma once
// SIGTERM, SIGINT and SIGHUP (a closed terminal, taken as SIGTERM), caught so that a run stops between
// commands or frames, never in the middle of writing a file, and can say why it stopped.
//
// They reach the main thread only, without SA_RESTART: a read, an open or a write the main thread is
// blocked in returns EINTR, and the code that made the call looks at stop_signal() and gives up.
#include <csignal>

namespace platform {

// Installs the handlers; the calling thread is the one they stop. A second signal while the first is
// still being handled ends the program at once.
void catch_stop_signals();
// 0, or the number of the signal that asked the program to stop.
int stop_signal();
// "SIGTERM", "SIGINT" or "SIGHUP", the three it catches.
const char* stop_signal_name(int signal);

// Waits until fd can be read (POLLIN) or written (POLLOUT) without waiting, or a stop signal comes: false
// then. A signal that comes just before the wait still ends it, which a check followed by a blocking call
// cannot promise. Errors are left to the read or write that follows.
bool ready_unless_stopped(int fd, short events);
// Sleeps for the time, or until a stop signal comes: false then (also for one that came just before).
bool pause_unless_stopped(int milliseconds);

// Threads started in its scope are never chosen to take a stop signal: the main thread takes them, in
// whatever call it waits on. A signal that still lands on another thread is passed on to the main one.
class stop_signals_blocked {
public:
    stop_signals_blocked();
    ~stop_signals_blocked();
    stop_signals_blocked(const stop_signals_blocked&) = delete;
    stop_signals_blocked& operator=(const stop_signals_blocked&) = delete;

private:
    sigset_t before_;
};

}  // namespace platform
