// SHA-256 (FIPS 180-4): the digest that the report of a folder's conversion keeps of each file,
// the original and what was written, so that an undo can tell whether a file is still what the
// conversion left. Computed while the bytes stream through, block by block, never by reading a
// file a second time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace konwpl {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
public:
    // How the 64-byte blocks are compressed: by the processor's own SHA instructions where it
    // has them (x86-64 with the SHA extensions: about eight times as fast), else in plain C++.
    // Both give the same digest; the tests check each on the standard's examples.
    enum class Engine { Fastest, Portable };

    explicit Sha256(Engine engine = Engine::Fastest);

    void Update(std::span<const std::uint8_t> bytes);
    // The digest of everything given so far; the object then starts again, empty.
    Sha256Digest Finish();

    // Whether Engine::Fastest uses the processor's instructions on this machine.
    static bool Accelerated();

private:
    void Compress(const std::uint8_t* blocks, std::size_t count);
    void Reset();

    bool accelerated_;
    std::array<std::uint32_t, 8> state_{};
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;  // bytes given so far
};

// The digest of `bytes` at once.
Sha256Digest Sha256Of(std::span<const std::uint8_t> bytes);

// 64 small hexadecimal digits, as sha256sum writes them; and back (in either letter case).
std::string HexOf(const Sha256Digest& digest);
std::optional<Sha256Digest> DigestFromHex(std::string_view text);

}  // namespace konwpl
