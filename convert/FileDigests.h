// The SHA-256 of a file's original and of what an operation wrote in its place, made while the
// bytes pass through the operation (BlockStream's reading and writing threads), so that keeping
// them costs no second reading of either file.
#pragma once

#include <cstdint>
#include <span>

#include "convert/Sha256.h"
#include "convert/files/BlockStream.h"

namespace konwpl {

class FileDigests : public BlockWatcher {
public:
    void Read(std::span<const std::uint8_t> block) override { source_.Update(block); }
    void Written(std::span<const std::uint8_t> block) override {
        if (!writtenIsRead_) {
            written_.Update(block);
        }
    }
    // What is written is exactly what is read (the copy without conversion): one digest serves.
    void WrittenIsRead() { writtenIsRead_ = true; }

    struct Digests {
        Sha256Digest source;
        Sha256Digest written;
    };
    Digests Finish() {
        const Sha256Digest source = source_.Finish();
        return {source, writtenIsRead_ ? source : written_.Finish()};
    }

private:
    Sha256 source_;
    Sha256 written_;
    bool writtenIsRead_ = false;
};

}  // namespace konwpl
