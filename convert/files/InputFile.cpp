#include "convert/files/InputFile.h"

#include "convert/files/FaultHooks.h"
#include "convert/files/FileError.h"

namespace konwpl {

namespace fs = std::filesystem;

using Step = FileError::Step;

InputFile::InputFile(const fs::path& path, const std::optional<platform::FileIdentity>& expected)
    : path_(path) {
    std::error_code error =
        Attempt(FileStep::OpenRead, [&] { return platform::OpenForReading(path, file_); });
    if (error) {
        file_ = platform::kNoFile;
        if (error == std::errc::invalid_argument) {
            throw FileError(Step::Open, path, FileCause::NotAFile, error);
        }
        throw FileError(Step::Open, path, error);
    }
    platform::FileFacts facts;
    if ((error = platform::StatOpenFile(file_, facts))) {
        Close();
        throw FileError(Step::Read, path, error);
    }
    if (expected && facts.identity != *expected) {
        Close();
        throw FileError(Step::Open, path, FileCause::Replaced,
                        std::make_error_code(std::errc::no_such_file_or_directory));
    }
    size_ = facts.size;
}

InputFile::~InputFile() {
    if (file_ != platform::kNoFile) {
        platform::Close(file_);
    }
}

std::size_t InputFile::Read(std::span<std::uint8_t> buffer) {
    std::size_t total = 0;
    while (total < buffer.size()) {
        std::size_t got = 0;
        if (const std::error_code error = Attempt(FileStep::Read, [&] {
                return platform::Read(file_, buffer.data() + total, buffer.size() - total, got);
            })) {
            throw FileError(Step::Read, path_, error);
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    return total;
}

void InputFile::Seek(std::uint64_t offset) {
    if (const std::error_code error = platform::Seek(file_, offset)) {
        throw FileError(Step::Read, path_, error);
    }
}

void InputFile::ReadExactly(std::span<std::uint8_t> buffer) {
    if (Read(buffer) != buffer.size()) {
        throw FileError(Step::Read, path_, FileCause::Shrunk,
                        std::make_error_code(std::errc::io_error));
    }
}

void InputFile::Close() {
    if (file_ == platform::kNoFile) {
        return;
    }
    const platform::NativeFile file = file_;
    file_ = platform::kNoFile;
    if (const std::error_code error = platform::Close(file)) {
        throw FileError(Step::Read, path_, error);
    }
}

}  // namespace konwpl
