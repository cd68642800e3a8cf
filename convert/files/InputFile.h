// A source, read in blocks; each failure raised as a FileError that names it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "convert/files/Platform.h"

namespace konwpl {

// A source, open for reading only: a read-only file converts like any other. Only a regular
// file opens; given an identity, only that file (not one put in its place since).
class InputFile {
public:
    explicit InputFile(const std::filesystem::path& path,
                       const std::optional<platform::FileIdentity>& expected = std::nullopt);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::uint64_t Size() const { return size_; }
    // Fills `buffer` from the current position; returns fewer bytes only at the end of the file.
    std::size_t Read(std::span<std::uint8_t> buffer);
    // The next Read starts `offset` bytes from the start of the file.
    void Seek(std::uint64_t offset);
    // Fills `buffer` whole, or fails: the file has shrunk under the reader.
    void ReadExactly(std::span<std::uint8_t> buffer);
    void Close();

private:
    std::filesystem::path path_;
    platform::NativeFile file_ = platform::kNoFile;
    std::uint64_t size_ = 0;
};

}  // namespace konwpl
