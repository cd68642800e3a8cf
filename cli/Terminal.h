// What konwpl-cli asks of the system that differs between Windows and POSIX. Nothing else in
// cli/ includes a system header.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace konwpl::cli {

// The program's arguments as UTF-8, the form the rest of konwpl-cli reads them in. On Windows
// they are read again from the command line as it was typed (UTF-16): `argv` holds them in the
// ANSI code page, where every letter outside it (a Polish one on a Western system, and any
// letter of another script) is already lost. Elsewhere they are `argv` as it came.
class Utf8Arguments {
public:
    Utf8Arguments(int argc, char** argv);
    Utf8Arguments(const Utf8Arguments&) = delete;
    Utf8Arguments& operator=(const Utf8Arguments&) = delete;

    int Count() const { return static_cast<int>(texts_.size()); }
    // argv[0] to argv[Count() - 1], then a null pointer, as main receives them.
    char** Values() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

// True when standard input (or standard error) is a terminal, so that a question can be
// answered there (or a progress line be drawn).
bool StandardInputIsTerminal();
bool StandardErrorIsTerminal();

// Makes the console show konwpl-cli's UTF-8 texts as they are. On Windows, standard output and
// standard error, where they are a console, write through the console's own UTF-16 calls, so
// that Polish letters show in cmd.exe and PowerShell whatever code page the console has, and
// the console is left as it was; redirected to a file or a pipe, they write UTF-8 bytes
// (--json too). Nothing to do elsewhere.
void PrepareConsole();

// The one control sequence that konwpl-cli writes to a terminal: erase from the cursor to the
// end of the line (the progress line's). On a Windows console it is done by the console's calls.
inline constexpr std::string_view kEraseLineEnd = "\x1b[K";

// How much of `text` (written so far) can go to the console now: all of it except a last UTF-8
// character, or a kEraseLineEnd, whose bytes have not all come yet. A stray byte counts as a
// whole character.
std::size_t WholeConsoleText(std::string_view text);

// From here on Ctrl+C, a request to end and the terminal closing (SIGINT, SIGTERM, SIGHUP;
// Ctrl+Break on Windows) do not end the program at once: they are noted, so that the conversion
// stops between two blocks and leaves no file half-written. A second one ends the program at once.
// A closed pipe on standard output becomes a failed write instead of ending the program.
void CatchStopSignals();
// The signal that asked to stop, or 0.
int StopSignal();

}  // namespace konwpl::cli
