#include <gtest/gtest.h>

#include "csv_writer.h"
#include "json_writer.h"

namespace selvano::cli {
namespace {

std::string Csv(std::string_view text) {
    std::string out;
    AppendCsvField(out, text);
    return out;
}

std::string Json(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(Csv("SEL01C9868C0001E25E00031F"), "SEL01C9868C0001E25E00031F");
    EXPECT_EQ(Csv("a,b"), "\"a,b\"");
    EXPECT_EQ(Csv("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(Csv("a\rb"), "\"a\rb\"");
    EXPECT_EQ(Csv("a\tb"), "a\tb");
    EXPECT_EQ(Csv(""), "");
}

TEST(JsonString, EscapesAndKeepsTheOutputValidUtf8) {
    EXPECT_EQ(Json("plain"), "\"plain\"");
    EXPECT_EQ(Json("q\"b\\"), "\"q\\\"b\\\\\"");
    EXPECT_EQ(Json("\t\r\x01"), "\"\\u0009\\u000d\\u0001\"");
    EXPECT_EQ(Json("\xC3\xA9"), "\"\xC3\xA9\"");
    // A stray continuation byte, a truncated sequence, an overlong form, a surrogate.
    EXPECT_EQ(Json("a\x80"
                   "b"),
              "\"a\\ufffdb\"");
    // A lead byte with nothing after it is one bad byte: one replacement.
    EXPECT_EQ(Json("\xC3"), "\"\\ufffd\"");
    // An overlong form gives a replacement for each of its two bytes rather than one for the
    // sequence, and the encoded surrogate below gives three the same way.
    EXPECT_EQ(Json("\xC0\xAF"), "\"\\ufffd\\ufffd\"");
    EXPECT_EQ(Json("\xED\xA0\x80"), "\"\\ufffd\\ufffd\\ufffd\"");
}

}  // namespace
}  // namespace selvano::cli
