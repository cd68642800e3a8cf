// The status line after a batch: what was done, in the user's words. Files converted or copied
// with their records and where to, files skipped or without a converter, the bytes that a
// conversion left out after the last whole record of a file, and how the batch ended when it
// did not end by itself.
#pragma once

#include <QString>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "convert/JobInterfaces.h"

namespace konwpl {

enum class BatchEnd { Whole, Stopped, Failed };

struct BatchSummary {
    std::filesystem::path destDir;
    std::size_t selected = 0;       // files the batch was given
    std::vector<FileReport> files;  // files handled, in order
    BatchEnd end = BatchEnd::Whole;
    // The file being handled when the batch was stopped or failed, when it had not been done.
    std::optional<std::filesystem::path> unfinished;
};

QString ReportText(const BatchSummary& summary);

// "1 plik", "2 pliki", "5 plików": a count with the Polish form of its noun.
QString CountOf(std::uint64_t count, const QString& one, const QString& few, const QString& many);

}  // namespace konwpl
