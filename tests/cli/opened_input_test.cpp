#include "cli/opened_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "cli/unpacked_source.h"

namespace selvano::cli {
namespace {

struct KindCase {
    std::string head;
    InputKind kind;
    std::string compression;  // as named to the operator
};

// Names each case by its first bytes, those that are not printable as <hex>.
void PrintTo(const KindCase& c, std::ostream* os) {
    if (c.head.empty()) {
        *os << "nothing";
    }
    for (const char byte : c.head.substr(0, 16)) {
        const auto value = static_cast<unsigned char>(byte);
        if (value > ' ' && value < 0x7f && byte != '<' && byte != '>') {
            *os << byte;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            *os << '<' << kHex[value >> 4] << kHex[value & 15] << '>';
        }
    }
}

class InputKinds : public testing::TestWithParam<KindCase> {};

TEST_P(InputKinds, AreToldByTheFirstBytes) {
    EXPECT_EQ(KindOf(GetParam().head), GetParam().kind);
    EXPECT_EQ(CompressionName(GetParam().head), GetParam().compression);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputKinds,
    testing::Values(
        KindCase{"SEL01CA87850001E330000305\n", InputKind::Text, ""},
        KindCase{"", InputKind::Text, ""},
        KindCase{std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16), InputKind::Recording, ""},
        KindCase{std::string("\x1f\x8b\x08\x00", 4), InputKind::Gzip, "gzip"},
        KindCase{std::string("\xfd"
                             "7zXZ\x00\x00",
                             7),
                 InputKind::Xz, "xz"},
        KindCase{"BZh91AY&SY", InputKind::OtherCompressed, "bzip2"},
        KindCase{std::string("\x28\xb5\x2f\xfd\x00", 5), InputKind::OtherCompressed, "zstd"},
        KindCase{"PK\x03\x04", InputKind::OtherCompressed, "Zip"},
        // A text that merely starts like one: "BZ" alone, a lone 0x1f.
        KindCase{"BZ is no bzip2", InputKind::Text, ""},
        KindCase{"\x1f text", InputKind::Text, ""}));

// Whatever the sizes asked for, the bytes already read come first, then the rest, once.
TEST(HeadThenRest, HandsOutTheHeadThenTheRestOfTheStream) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    std::fputs("defghij", file.get());
    std::rewind(file.get());
    FileSource rest(file.get());
    HeadThenRest bytes("abc", rest);
    std::string read;
    char buffer[4];
    for (std::size_t got; (got = bytes.Read(buffer, 2)) > 0;) {
        read.append(buffer, got);
    }
    EXPECT_EQ(read, "abcdefghij");
    EXPECT_EQ(bytes.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(bytes.Error(), 0);
}

// Damaged xz data fails the read with a reason in words, after what could be unpacked.
TEST(Unpacked, DamagedDataIsToldInWords) {
    if (!CanUnpack(InputKind::Xz)) {
        GTEST_SKIP() << "this build unpacks no xz";
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    const std::string damaged = std::string(
                                    "\xfd"
                                    "7zXZ\x00",
                                    6) +
                                std::string(64, '\x55');
    std::fwrite(damaged.data(), 1, damaged.size(), file.get());
    std::rewind(file.get());
    FileSource packed(file.get());
    const auto bytes = Unpacked(InputKind::Xz, packed);
    ASSERT_NE(bytes, nullptr);
    char buffer[64];
    while (bytes->Read(buffer, sizeof buffer) > 0) {
    }
    EXPECT_NE(bytes->Error(), 0);
    EXPECT_EQ(bytes->Reason(), "the xz data is damaged");
}

}  // namespace
}  // namespace selvano::cli
