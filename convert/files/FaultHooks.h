// Narrow seams for tests into the file layer: a step made to fail as an I/O error would, so
// that failures can be provoked even where permissions do not bind (as for root); and the
// writing protocol stopped dead after a given step, as a kill or a power cut would stop it.
#pragma once

#include <functional>
#include <system_error>

namespace konwpl {

// The steps of the file layer that a test can make fail.
enum class FileStep { OpenRead, Create, Read, Write, Flush, Rename, Remove, Link, Journal };

// Makes the nth coming use of `step` fail with an I/O error.
void InjectFileFault(FileStep step, int nth = 1);
void ClearFileFaults();

// For the crash tests: every step of the writing protocol that leaves a mark on the disk
// (each note in the journal, creating the temporary file, each block written, the flush, each
// link, rename and deletion)
// is counted, and the process ends dead, with no clean-up at all, after step `nth`.
void StopDeadAfterStep(int nth);
int ProtocolStepsTaken();
// For the tests of what another program may do meanwhile: `action` runs after every step of the
// writing protocol (an empty one stops it), given the number of steps taken so far.
void OnProtocolStep(std::function<void(int)> action);

// For the file layer itself.

// True, with `error` set to an I/O error, when a test has made this use of `step` fail.
bool FaultInjected(FileStep step, std::error_code& error);

// Runs the system call `call` of kind `step`, unless a test has made it fail.
template <class Call>
std::error_code Attempt(FileStep step, Call&& call) {
    std::error_code error;
    return FaultInjected(step, error) ? error : call();
}

// One step of the writing protocol has left its mark on the disk: the crash test's stop point.
void ProtocolStepTaken();

}  // namespace konwpl
