// How konwpl-cli follows a run of its commands: a progress line on standard error when that is a
// terminal, a stop between two blocks once Ctrl+C or SIGTERM has come, and each file done handed
// to the command, which tells of it as it will.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "convert/JobInterfaces.h"

namespace konwpl::cli {

class CliProgress : public BatchProgress {
public:
    using FileDoneCall = std::function<void(const FileReport&)>;

    explicit CliProgress(bool drawProgress, FileDoneCall onDone = {})
        : drawProgress_(drawProgress), onDone_(std::move(onDone)) {}

    void FileStarted(std::size_t index, std::size_t count, const std::filesystem::path& source,
                     std::uint64_t bytes) override;
    bool KeepGoing(std::uint64_t done) override;
    void FileDone(const FileReport& report) override;

    // Erases the progress line, if one is drawn.
    void EraseLine();

private:
    using Clock = std::chrono::steady_clock;

    bool drawProgress_;
    FileDoneCall onDone_;
    std::string label_;
    std::uint64_t bytes_ = 0;
    Clock::time_point lastDrawn_;
    bool drawn_ = false;
};

}  // namespace konwpl::cli
