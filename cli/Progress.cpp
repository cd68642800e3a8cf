/*
 * Draws each file's percentage on standard error, redrawn at most every 200 milliseconds, and
 * erases it before handing each finished file to the callback.
 */
#include "cli/Progress.h"

#include <algorithm>
#include <iostream>

#include "cli/Terminal.h"
#include "convert/PathNames.h"

namespace konwpl::cli {

void CliProgress::FileStarted(std::size_t index, std::size_t count,
                              const std::filesystem::path& source, std::uint64_t bytes) {
    // One-based position: index 0 of 3 reads "[1/3] NAME".
    label_ = "[" + std::to_string(index + 1) + "/" + std::to_string(count) + "] " +
             DisplayPath(source.filename());
    bytes_ = bytes;
    lastDrawn_ = Clock::now();
}

bool CliProgress::KeepGoing(std::uint64_t done) {
    if (StopSignal() != 0) {
        return false;
    }
    if (drawProgress_ && done != 0 && Clock::now() - lastDrawn_ > std::chrono::milliseconds(200)) {
        // An empty file shows 100 rather than dividing by zero; 50 of 200 bytes shows 25.
        const std::uint64_t percent =
            bytes_ == 0 ? 100 : std::min<std::uint64_t>(100, done * 100 / bytes_);
        std::cerr << '\r' << label_ << ' ' << percent << '%' << kEraseLineEnd << std::flush;
        drawn_ = true;
        lastDrawn_ = Clock::now();
    }
    return true;
}

void CliProgress::FileDone(const FileReport& report) {
    // Erased first, so the callback's output starts on a clean line.
    EraseLine();
    if (onDone_) {
        onDone_(report);
    }
}

void CliProgress::EraseLine() {
    if (drawn_) {
        std::cerr << '\r' << kEraseLineEnd << std::flush;
        drawn_ = false;
    }
}

}  // namespace konwpl::cli
