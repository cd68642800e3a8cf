/*
 * Computes SHA-256 digests incrementally. Update gathers bytes into whole 64-byte blocks, keeps a
 * partial block in buffer_ until a later call fills it, and hands blocks to Compress, which picks
 * the SHA-instruction routine or the portable one as fixed for the object at construction. Finish
 * pads what is left with the bit 1, zeros and the bit length, compresses the last one or two
 * blocks, writes the eight state words out big-endian and resets the object. The processor check
 * runs once per program and is kept. Sha256Of, HexOf and DigestFromHex are small helpers around
 * one object and the 64-digit text form.
 */
#include "convert/Sha256.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The processor's SHA instructions, where the compiler can emit them for x86-64: GCC and Clang,
// on Linux and MinGW alike. They are used only when the processor says it has them.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KONWPL_SHA_NI 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace konwpl {

namespace {

// The state every digest starts from, as FIPS 180-4 sets it; Reset copies it back, so each Finish
// leaves the object ready for a new message.
constexpr std::array<std::uint32_t, 8> kInitial{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// The first 32 bits of the fractional parts of the cube roots of the first 64 primes.
constexpr std::array<std::uint32_t, 64> kRound{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The first byte goes highest because the standard reads message words big-endian; building the
// word by shifts gives the same result whatever the processor's byte order.
std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

// FIPS 180-4, 6.2.2, one 64-byte block after another.
void CompressPortable(std::array<std::uint32_t, 8>& state, const std::uint8_t* blocks,
                      std::size_t count) {
    // The message schedule of one block, reused for each block without clearing, since every entry
    // is written before it is read.
    std::array<std::uint32_t, 64> w;
    for (; count > 0; --count, blocks += 64) {
        for (std::size_t t = 0; t < 16; ++t) {
            w[t] = BigEndian32(blocks + 4 * t);
        }
        for (std::size_t t = 16; t < 64; ++t) {
            const std::uint32_t s0 =
                std::rotr(w[t - 15], 7) ^ std::rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const std::uint32_t s1 =
                std::rotr(w[t - 2], 17) ^ std::rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        // Working copies, so that the block's result can be added to the state below rather than
        // replacing it.
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (std::size_t t = 0; t < 64; ++t) {
            const std::uint32_t s1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
            const std::uint32_t choice = (e & f) ^ (~e & g);
            const std::uint32_t t1 = h + s1 + choice + kRound[t] + w[t];
            const std::uint32_t s0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
            const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
            const std::uint32_t t2 = s0 + majority;
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adding chains each block to all before it; every sum wraps modulo 2^32, as uint32_t
        // arithmetic does.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

#ifdef KONWPL_SHA_NI

// Leaf 1 reports SSSE3 and SSE4.1 in ECX and leaf 7 reports SHA in EBX; all three are required
// because CompressSha's target attribute lets the compiler emit each. A zero return means the leaf
// is not available, and the portable code is used.
bool ProcessorHasShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) {
        return false;
    }
    const bool ssse3 = (c & (1u << 9)) != 0;
    const bool sse41 = (c & (1u << 19)) != 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) {
        return false;
    }
    const bool sha = (b & (1u << 29)) != 0;
    return ssse3 && sse41 && sha;
}

// The same compression with the SHA extensions: sha256rnds2 does two rounds on the state held
// as ABEF and CDGH, sha256msg1 and sha256msg2 extend the message four words at a time.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressSha(std::array<std::uint32_t, 8>& state,
                                                             const std::uint8_t* blocks,
                                                             std::size_t count) {
    // The message's words are big-endian.
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // The instructions hold the state as ABEF and CDGH, so state_'s ABCD/EFGH order is rearranged
    // once here and put back after the last block, not for every block.
    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));     // ABCD
    __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));  // EFGH
    tmp = _mm_shuffle_epi32(tmp, 0xB1);                                             // CDAB
    state1 = _mm_shuffle_epi32(state1, 0x1B);                                       // HGFE
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);                               // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);                                    // CDGH

    for (; count > 0; --count, blocks += 64) {
        // Kept to be added back after the 64 rounds, as the portable code adds its working values.
        const __m128i abef = state0;
        const __m128i cdgh = state1;
        __m128i w[4];
#pragma GCC unroll 16
        // Each pass does four rounds as two sha256rnds2 calls. The four message registers form a
        // ring: w[i % 4] holds the words of rounds 4i to 4i+3. Example: at i = 5, rounds 20 to 23
        // use w[1], and w[2] is completed for rounds 24 to 27.
        for (int i = 0; i < 16; ++i) {
            // Rounds 4i to 4i + 3, with the message words w[i % 4].
            if (i < 4) {
                // Only the first four passes read the block; later passes use words derived from
                // earlier ones.
                w[i] = _mm_shuffle_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteOrder);
            }
            __m128i message = _mm_add_epi32(
                w[i % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRound[4 * i])));
            state1 = _mm_sha256rnds2_epu32(state1, state0, message);
            // Rounds 16 to 63 need derived words: pass 3 completes those of rounds 16 to 19 and
            // pass 14 those of rounds 60 to 63.
            if (i >= 3 && i <= 14) {
                // The words of rounds 4i + 4 to 4i + 7.
                __m128i& next = w[(i + 1) % 4];
                // The byte shift takes the last three words of w[(i + 3) % 4] and the first of w[i
                // % 4], which are the words seven back from the four being made; sha256msg2 then
                // adds the terms from the two words back.
                next = _mm_add_epi32(next, _mm_alignr_epi8(w[i % 4], w[(i + 3) % 4], 4));
                next = _mm_sha256msg2_epu32(next, w[i % 4]);
            }
            // sha256rnds2 takes its two round inputs from the low half of the third operand, so
            // the upper two words are moved down for the second pair.
            message = _mm_shuffle_epi32(message, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, message);
            if (i >= 1 && i <= 12) {
                w[(i + 3) % 4] = _mm_sha256msg1_epu32(w[(i + 3) % 4], w[i % 4]);
            }
        }
        state0 = _mm_add_epi32(state0, abef);
        state1 = _mm_add_epi32(state1, cdgh);
    }

    tmp = _mm_shuffle_epi32(state0, 0x1B);        // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1);     // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);  // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8);     // ABEF
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), state1);
}

#else

bool ProcessorHasShaInstructions() {
    return false;
}

void CompressSha(std::array<std::uint32_t, 8>& state, const std::uint8_t* blocks,
                 std::size_t count) {
    CompressPortable(state, blocks, count);
}

#endif

}  // namespace

// The static is set on the first call only, so later objects do not query CPUID again.
bool Sha256::Accelerated() {
    static const bool has = ProcessorHasShaInstructions();
    return has;
}

// Engine::Portable, or a processor without the instructions, keeps every block in plain C++.
Sha256::Sha256(Engine engine) : accelerated_(engine == Engine::Fastest && Accelerated()) {
    Reset();
}

void Sha256::Reset() {
    state_ = kInitial;
    buffered_ = 0;
    length_ = 0;
}

void Sha256::Compress(const std::uint8_t* blocks, std::size_t count) {
    if (accelerated_) {
        CompressSha(state_, blocks, count);
    } else {
        CompressPortable(state_, blocks, count);
    }
}

// The buffered bytes are topped up first, so blocks reach Compress in message order. Whole blocks
// are then compressed straight from the caller's bytes without copying, and fewer than 64 are
// kept. Example: with 10 buffered and 150 given, 54 complete the buffer, 96 give one block, and 32
// stay buffered.
void Sha256::Update(std::span<const std::uint8_t> bytes) {
    length_ += bytes.size();
    if (buffered_ > 0) {
        const std::size_t take = std::min(bytes.size(), buffer_.size() - buffered_);
        std::memcpy(buffer_.data() + buffered_, bytes.data(), take);
        buffered_ += take;
        bytes = bytes.subspan(take);
        // Still short of a block means every given byte was taken, so nothing remains.
        if (buffered_ < buffer_.size()) {
            return;
        }
        Compress(buffer_.data(), 1);
        buffered_ = 0;
    }
    const std::size_t whole = bytes.size() / 64;
    if (whole > 0) {
        Compress(bytes.data(), whole);
        bytes = bytes.subspan(whole * 64);
    }
    if (!bytes.empty()) {
        std::memcpy(buffer_.data(), bytes.data(), bytes.size());
        buffered_ = bytes.size();
    }
}

Sha256Digest Sha256::Finish() {
    // The bit 1, zeros, and the length in bits as a 64-bit big-endian number, up to a whole
    // number of blocks.
    const std::uint64_t bits = length_ * 8;
    // Zeroed, so the padding zeros need no writing; buffered_ is below 64, so tail[buffered_] is
    // in range.
    std::array<std::uint8_t, 128> tail{};
    std::memcpy(tail.data(), buffer_.data(), buffered_);
    tail[buffered_] = 0x80;
    // The 0x80 byte and the eight length bytes fit after up to 55 buffered bytes; with 56
    // buffered, 56 + 1 + 8 = 65 exceeds 64, so a second block is needed.
    const std::size_t blocks = buffered_ + 1 + 8 <= 64 ? 1 : 2;
    // The length ends the last block, lowest byte at the very end.
    for (std::size_t i = 0; i < 8; ++i) {
        tail[blocks * 64 - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    Compress(tail.data(), blocks);

    Sha256Digest digest;
    for (std::size_t i = 0; i < state_.size(); ++i) {
        for (std::size_t j = 0; j < 4; ++j) {
            // Each state word goes out highest byte first, so the digest matches the standard's
            // byte order.
            digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
        }
    }
    Reset();
    return digest;
}

Sha256Digest Sha256Of(std::span<const std::uint8_t> bytes) {
    Sha256 sha;
    sha.Update(bytes);
    return sha.Finish();
}

// High nibble first: a byte 0x3c gives '3' then 'c'.
std::string HexOf(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * digest.size());
    for (const std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::optional<Sha256Digest> DigestFromHex(std::string_view text) {
    Sha256Digest digest{};
    // Checking the length first keeps text[2 * i + 1] in range below; any character that is not a
    // hex digit then gives nullopt.
    if (text.size() != 2 * digest.size()) {
        return std::nullopt;
    }
    const auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = value(text[2 * i]);
        const int low = value(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        digest[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return digest;
}

}  // namespace konwpl
