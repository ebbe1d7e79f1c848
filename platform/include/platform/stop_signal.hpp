#pragma once
// SIGTERM and SIGINT, caught so that a run stops between commands or frames, never in the middle of
// writing a file, and can say why it stopped.
namespace platform {

// Installs the handlers. A second signal while the first is still being handled ends the program at once.
void catch_stop_signals();
// 0, or the number of the signal that asked the program to stop.
int stop_signal();
// "SIGTERM" or "SIGINT", the two it catches.
const char* stop_signal_name(int signal);

}  // namespace platform
