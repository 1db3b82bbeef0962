#include <gtest/gtest.h>

#include "common/reference_frame.h"
#include "records/csv_writer.h"
#include "records/json_writer.h"
#include "records/text_to_csv.h"

namespace selvano {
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
    EXPECT_EQ(Json("\xC3"), "\"\\ufffd\"");
    // An overlong two-byte form gives one replacement per byte, and so does each byte of an
    // encoded surrogate.
    EXPECT_EQ(Json("\xC0\xAF"), "\"\\ufffd\\ufffd\"");
    EXPECT_EQ(Json("\xED\xA0\x80"), "\"\\ufffd\\ufffd\\ufffd\"");
}

TEST(TextToCsv, GivesTheRowsOfTheCommandLineForTextInMemory) {
    const std::string& frame = testing_support::kReferenceFrame;
    std::string failed = frame;
    failed[3] = 'A';
    const CsvText result = TextToCsv("QQ0QQ\r\n" + frame + "\r\n" + failed, "pass.txt");
    EXPECT_EQ(result.frames, 2u);
    const std::string& csv = result.csv;
    const std::string header = csv.substr(0, csv.find('\n') + 1);
    EXPECT_EQ(header.rfind("file,line,frame,raw,data_type,", 0), 0u);
    const std::string rows = csv.substr(header.size());
    // The last line has no line end and still counts; its data type is empty, not 0.
    EXPECT_EQ(rows.rfind("pass.txt,2,1," + frame + ",0,1,4,", 0), 0u);
    EXPECT_NE(rows.find("\npass.txt,3,2," + failed + ",,1,4,"), std::string::npos);
    EXPECT_EQ(rows.back(), '\n');
    // Empty input still writes the header line.
    EXPECT_EQ(TextToCsv("", "x").csv, header);
}

}  // namespace
}  // namespace selvano
