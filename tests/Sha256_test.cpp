/*
 * Checks the SHA-256 code for each engine. It compares digests with known examples and checks that
 * a message fed in pieces gives the digest of the whole. It also checks that Finish leaves the
 * object ready for a new message, that both engines agree on random data, and that hex text
 * converts back to a digest. Sha256Engines runs its tests once per engine, and each check builds a
 * new Sha256 so no state carries over between messages.
 */
#include "convert/Sha256.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace konwpl {
namespace {

using Engine = Sha256::Engine;

// Views the string's characters as bytes without a copy, so the span is valid only while `text`
// lives; each caller hands it straight to Update or subspan within the same expression.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Example {
    const char* name;
    std::string message;
    const char* digest;
};

// The examples of FIPS 180-4 (NIST's "SHA256.pdf" and "SHA2_Additional.pdf"): one block, two
// blocks, the 896-bit message, the empty one and a million times "a".
std::vector<Example> Examples() {
    return {
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnop"
         "qrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"million a", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
}

class Sha256Engines : public ::testing::TestWithParam<Engine> {};

TEST_P(Sha256Engines, GivesTheStandardsExamples) {
    for (const Example& example : Examples()) {
        Sha256 sha(GetParam());
        sha.Update(BytesOf(example.message));
        EXPECT_EQ(HexOf(sha.Finish()), example.digest) << example.name;
    }
}

// Given in pieces of every size, across block boundaries, the digest is the same; Finish starts
// the object again.
TEST_P(Sha256Engines, PiecesGiveTheDigestOfTheWhole) {
    for (const Example& example : Examples()) {
        // The million-"a" message is left out here, since trying every piece size on it would mean
        // a million digests of a million bytes each.
        if (example.message.size() > 1000) {
            continue;
        }
        // Every piece size from 1 to the whole length is tried; the last piece takes what is left,
        // e.g. "abc" in pieces of 2 is given as "ab" then "c".
        for (std::size_t piece = 1; piece <= example.message.size(); ++piece) {
            Sha256 sha(GetParam());
            for (std::size_t at = 0; at < example.message.size(); at += piece) {
                sha.Update(BytesOf(example.message)
                               .subspan(at, std::min(piece, example.message.size() - at)));
            }
            EXPECT_EQ(HexOf(sha.Finish()), example.digest) << example.name << ", " << piece;
        }
    }
    // Finish must start the object again: if the bytes of "unused" stayed in its state, the next
    // digest would not match the one for "abc".
    Sha256 sha(GetParam());
    sha.Update(BytesOf("unused"));
    sha.Finish();
    sha.Update(BytesOf("abc"));
    EXPECT_EQ(HexOf(sha.Finish()), Examples()[0].digest);
}

INSTANTIATE_TEST_SUITE_P(Engines, Sha256Engines,
                         ::testing::Values(Engine::Fastest, Engine::Portable),
                         [](const auto& info) {
                             return info.param == Engine::Fastest ? "Fastest" : "Portable";
                         });

// The processor's instructions and the plain code agree on random data of every length around
// the padding's limits and on long runs given in uneven pieces.
TEST(Sha256, EnginesAgree) {
    // A fixed seed makes the data and the piece sizes the same on every run, so a failing length
    // can be reproduced.
    std::mt19937 random(20081224);
    std::vector<std::uint8_t> data(300000);
    for (std::uint8_t& byte : data) {
        byte = static_cast<std::uint8_t>(random());
    }
    // The lengths sit on either side of 55 and 56 bytes, where the padding byte and the 8-byte
    // length stop fitting in one 64-byte block, and on either side of one and two whole blocks.
    for (std::size_t length : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 300000}) {
        Sha256 fast(Engine::Fastest);
        Sha256 portable(Engine::Portable);
        std::size_t at = 0;
        while (at < length) {
            // Pieces of 1 to 5000 bytes, cut short by what is left; both engines get the same
            // piece, so the splits differ between lengths but never between engines.
            const std::size_t piece = std::min<std::size_t>(length - at, 1 + random() % 5000);
            fast.Update(std::span(data).subspan(at, piece));
            portable.Update(std::span(data).subspan(at, piece));
            at += piece;
        }
        EXPECT_EQ(fast.Finish(), portable.Finish()) << length;
    }
}

TEST(Sha256, HexReadsBackInEitherCase) {
    const Sha256Digest digest = Sha256Of(BytesOf("abc"));
    EXPECT_EQ(DigestFromHex(HexOf(digest)), digest);
    std::string upper = HexOf(digest);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(DigestFromHex(upper), digest);
    // A string one hex digit short gives no digest.
    EXPECT_FALSE(DigestFromHex(HexOf(digest).substr(1)));
    // The right length with a character that is not a hex digit also gives no digest.
    EXPECT_FALSE(DigestFromHex(std::string(64, 'g')));
}

}  // namespace
}  // namespace konwpl
