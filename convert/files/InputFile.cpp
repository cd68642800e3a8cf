/*
 * Opens a source through the fault hooks, records its facts from the open handle, and turns each
 * platform failure into a FileError naming the file. Read loops until the buffer is full or the
 * end is reached, ReadExactly turns a short read into Shrunk, and CheckUnchanged compares the
 * current state with the facts kept at opening. Close and the destructor both close the handle,
 * which is reset first so that it is never closed twice.
 */
#include "convert/files/InputFile.h"

#include "convert/files/FaultHooks.h"
#include "convert/files/FileError.h"

namespace konwpl {

namespace fs = std::filesystem;

using Step = FileError::Step;

InputFile::InputFile(const fs::path& path, platform::Sharing sharing) : path_(path) {
    // Going through Attempt lets a test make the open fail.
    std::error_code error =
        Attempt(FileStep::OpenRead, [&] { return platform::OpenForReading(path, file_, sharing); });
    if (error) {
        // Reset so that the handle is not taken as open after the failure.
        file_ = platform::kNoFile;
        // This code takes invalid_argument from the open as meaning the path is not a regular
        // file.
        if (error == std::errc::invalid_argument) {
            throw FileError(Step::Open, path, FileCause::NotAFile, error);
        }
        // Only a caller asking for no other writers gets InUse reported as OpenElsewhere.
        if (sharing == platform::Sharing::NoOtherWriters && CauseOf(error) == FileCause::InUse) {
            throw FileError(Step::Open, path, FileCause::OpenElsewhere, error);
        }
        throw FileError(Step::Open, path, error);
    }
    if ((error = platform::StatOpenFile(file_, facts_))) {
        // The destructor does not run when a constructor throws, so the handle is closed here.
        Close();
        throw FileError(Step::Read, path, error);
    }
}

InputFile::~InputFile() {
    if (file_ != platform::kNoFile) {
        platform::Close(file_);
    }
}

std::size_t InputFile::Read(std::span<std::uint8_t> buffer) {
    std::size_t total = 0;
    // The platform may return fewer bytes than asked: a 4096-byte buffer may fill as 1000 then
    // 3096. A result of 0 means the end of the file.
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
        // A fixed io_error code goes with Shrunk, since no system call failed.
        throw FileError(Step::Read, path_, FileCause::Shrunk,
                        std::make_error_code(std::errc::io_error));
    }
}

void InputFile::CheckUnchanged() const {
    platform::FileFacts now;
    platform::FileFacts named;
    // The open handle's facts show whether the content changed; the facts under the name show
    // whether the name now names another file or none.
    if (const std::error_code error = platform::StatOpenFile(file_, now)) {
        throw FileError(Step::Read, path_, error);
    }
    if (const std::error_code error = platform::StatFile(path_, named)) {
        throw FileError(Step::Look, path_, error);
    }
    if (now.size != facts_.size || now.modified != facts_.modified ||
        now.changed != facts_.changed || named.kind == platform::FileKind::Missing ||
        named.identity != facts_.identity) {
        throw FileError(Step::Read, path_, FileCause::Changed,
                        std::make_error_code(std::errc::resource_unavailable_try_again));
    }
}

void InputFile::Close() {
    if (file_ == platform::kNoFile) {
        return;
    }
    const platform::NativeFile file = file_;
    // Reset before closing, so a failing close is not tried again by the destructor.
    file_ = platform::kNoFile;
    if (const std::error_code error = platform::Close(file)) {
        throw FileError(Step::Read, path_, error);
    }
}

}  // namespace konwpl
