#include "cli/Terminal.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace konwpl::cli {

namespace {

// Set by the handler on whichever thread the signal reaches (a conversion reads and writes on
// threads of its own), read by the one that runs the batch: an atomic that takes no lock, which
// a signal handler may touch.
std::atomic<int> gStopSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

int StopSignal() {
    return gStopSignal;
}

#ifdef _WIN32

namespace {

// _isatty is true for every character device, the NUL device included; only a console takes a
// console mode.
bool IsConsole(FILE* stream) {
    const int descriptor = _fileno(stream);
    DWORD mode = 0;
    return descriptor >= 0 && _isatty(descriptor) != 0 &&
           GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), &mode) != 0;
}

void NoteSignal(int signal) {
    gStopSignal = signal;
    std::signal(signal, SIG_DFL);
}

}  // namespace

bool StandardInputIsTerminal() {
    return IsConsole(stdin);
}

bool StandardErrorIsTerminal() {
    return IsConsole(stderr);
}

void PrepareConsole() {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

void CatchStopSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGBREAK}) {
        std::signal(signal, NoteSignal);
    }
}

#else

namespace {

void NoteSignal(int signal) {
    gStopSignal = signal;
}

}  // namespace

bool StandardInputIsTerminal() {
    return isatty(STDIN_FILENO) != 0;
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

void PrepareConsole() {}

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a question waiting for its answer on the terminal is let go. The handler
    // gives way to the default after the first signal, so a second one ends the program.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
}

#endif

}  // namespace konwpl::cli
