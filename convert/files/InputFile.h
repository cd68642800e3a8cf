// A source, read in blocks; each failure raised as a FileError that names it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "convert/files/Platform.h"

namespace konwpl {

// A source, open for reading only: a read-only file converts like any other. Only a regular
// file opens. What it was when it was opened is kept, so that a change made to it meanwhile,
// by a write or by another file taking its name, can be told.
class InputFile {
public:
    // With Sharing::NoOtherWriters (a file about to be converted), a file that another program
    // holds open for writing, where the system tells (Windows), fails as OpenElsewhere.
    explicit InputFile(const std::filesystem::path& path,
                       platform::Sharing sharing = platform::Sharing::LetOthersWrite);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // What the file was when it was opened.
    const platform::FileFacts& Facts() const { return facts_; }
    std::uint64_t Size() const { return facts_.size; }
    platform::NativeFile Native() const { return file_; }

    // Fills `buffer` from the current position; returns fewer bytes only at the end of the file.
    std::size_t Read(std::span<std::uint8_t> buffer);
    // The next Read starts `offset` bytes from the start of the file.
    void Seek(std::uint64_t offset);
    // Fills `buffer` whole, or fails: the file has shrunk under the reader.
    void ReadExactly(std::span<std::uint8_t> buffer);
    // Fails as Changed unless the file is still what it was when it was opened (its size, the
    // times its content and the file itself last changed) and its name still names it.
    void CheckUnchanged() const;
    void Close();

private:
    std::filesystem::path path_;
    platform::NativeFile file_ = platform::kNoFile;
    platform::FileFacts facts_;
};

}  // namespace konwpl
