// What konwpl-cli asks of the system that differs between Windows and POSIX. Nothing else in
// cli/ includes a system header.
#pragma once

namespace konwpl::cli {

// True when standard input (or standard error) is a terminal, so that a question can be
// answered there (or a progress line be drawn).
bool StandardInputIsTerminal();
bool StandardErrorIsTerminal();

// Makes the console show the UTF-8 texts of the questions and messages (Windows); nothing to do
// elsewhere.
void PrepareConsole();

// From here on Ctrl+C and a request to end (SIGINT, SIGTERM; Ctrl+Break on Windows) do not end
// the program at once: they are noted, so that the conversion stops between two blocks and
// leaves no file half-written. A second one ends the program at once. A closed pipe on standard
// output becomes a failed write instead of ending the program.
void CatchStopSignals();
// The signal that asked to stop, or 0.
int StopSignal();

}  // namespace konwpl::cli
