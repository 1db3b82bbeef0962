/*
 * Checks how export texts are recognised and turned into archive frames, and the time and JSON
 * readers underneath. Each parameterised case is one export text: ExportFormatOf names its format,
 * and ImportFrames with that format must yield exactly one frame, with its line, millisecond time,
 * station, own-station flag, confidence and source, while skipping the one row that is no frame.
 * The standalone tests cover text that is no export, the time forms accepted and refused, and JSON
 * nesting, escapes and syntax.
 */
#include "archive/frame_import.h"

#include <gtest/gtest.h>

#include "archive/json_values.h"

namespace selvano {
namespace {

// The sample frame line as hexadecimal ASCII, as SatNOGS DB keeps a frame.
constexpr const char* kSampleHex = "53454C30314341383738353030303145333330303030333035";
// The line every case must yield from its first row; kSampleHex is how SatNOGS rows carry it.
constexpr const char* kSampleLine = "SEL01CA87850001E330000305";

// One export text with the frame it must give; the expectations hold for the first, good row only.
struct ExportCase {
    const char* name;
    std::string text;
    ExportFormat format;
    const char* station;  // of the first frame
    bool own;
    // Only the OwnCsv case carries a value here; the others expect no confidence at all.
    std::optional<float> confidence;
};

// Names each case, so that its test's name is the same from run to run.
void PrintTo(const ExportCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportFormats : public testing::TestWithParam<ExportCase> {};

// The format comes from the text alone, and the test then imports with that format. The stations
// "K1ABC" and "satnogs" are what the cases expect: own exports take the first, and SatNOGS rows
// without an observer take the second.
TEST_P(ImportFormats, GiveTheFrameWithItsTimeAndStation) {
    const ExportCase& c = GetParam();
    const auto format = ExportFormatOf(c.text);
    ASSERT_EQ(format, c.format);
    const FrameSource source{FrameSourceKind::Import, "/tmp/export"};
    const auto imported = ImportFrames(c.text, *format, source, ImportStations{"K1ABC", "satnogs"});
    ASSERT_TRUE(imported);
    ASSERT_EQ(imported->frames.size(), 1u);
    // The second rows fail in different ways: a frame of "ZZ", a missing timestamp, text that is
    // not a time, an empty or null reception time.
    EXPECT_EQ(imported->skipped, 1u);  // each export holds one row that is no frame
    const ArchivedFrame& frame = imported->frames[0];
    EXPECT_EQ(frame.line, kSampleLine);
    // Each case writes 18:37:02.500 differently (Z, +00:00, a space for the T), and all must keep
    // the half second.
    EXPECT_EQ(FormatReceptionTime(frame.receivedUtc), "2026-11-14T18:37:02.500Z");
    EXPECT_EQ(frame.station, c.station);
    EXPECT_EQ(frame.ownStation, c.own);
    EXPECT_EQ(frame.lowestConfidence, c.confidence);
    EXPECT_EQ(frame.source, source);
}

// A std::string, so that it can be joined with `+` to the raw string literals below; two `const
// char*` cannot be added.
const std::string kHex = kSampleHex;

// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Exports, ImportFormats,
    testing::Values(
        ExportCase{"SatnogsJsonList",
                   R"([{"sat_id":"XYZ","norad_cat_id":99123,"frame":")" + kHex +
                       R"(","observer":"DL0XYZ-JO62","timestamp":"2026-11-14T18:37:02.500Z",
                        "decoded":{"x":[1,2]}},
                       {"frame":"ZZ","observer":"DL0XYZ-JO62","timestamp":"2026-11-14T18:38:00Z"}])",
                   ExportFormat::SatnogsJson, "DL0XYZ-JO62", false, std::nullopt},
        ExportCase{"SatnogsJsonPage",
                   R"({"next":null,"results":[{"frame":")" + kHex +
                       R"(","timestamp":"2026-11-14T18:37:02.500+00:00"},{"frame":")" + kHex +
                       R"("}]})",
                   ExportFormat::SatnogsJson, "satnogs", false, std::nullopt},
        ExportCase{"SatnogsCsvPipes",
                   "2026-11-14 18:37:02.500|" + kHex + "\n2026-11-14 18:38:00|41424344\n",
                   ExportFormat::SatnogsCsv, "satnogs", false, std::nullopt},
        ExportCase{"SatnogsCsvHeader",
                   "timestamp,frame,observer\n2026-11-14T18:37:02.500Z," + kHex +
                       ",OK1ABC\nnot a time," + kHex + ",OK1ABC\n",
                   ExportFormat::SatnogsCsv, "OK1ABC", false, std::nullopt},
        ExportCase{"OwnCsv",
                   "file,line,frame,raw,data_type,suspect,recording_time_s,received_utc,"
                   "lowest_confidence\n"
                   "pass.wav,3,1,SEL01CA87850001E330000305,0,,12.5,2026-11-14T18:37:02.500Z,"
                   "0.75\n"
                   "pass.wav,4,2,SEL01CA87850001E340000305,0,,,,\n",
                   ExportFormat::OwnCsv, "K1ABC", true, 0.75F},
        ExportCase{
            "OwnJson",
            R"({"file":"pass.wav","raw":"SEL01CA87850001E330000305","received_utc":"2026-11-14T18:37:02.500Z","lowest_confidence":null})"
            "\n"
            R"({"file":"pass.wav","raw":"SEL01CA87850001E340000305","received_utc":null})"
            "\n",
            ExportFormat::OwnJson, "K1ABC", true, std::nullopt}),
    [](const testing::TestParamInfo<ExportCase>& info) { return info.param.name; });

// A log is none of the exports: the command line scans it.
TEST(ImportFormat, ALogIsNoExport) {
    // A scanned log line, and empty text, are no export; a caller then treats the input as a log.
    EXPECT_FALSE(ExportFormatOf("RX (2026-11-14 18:37Z): SEL01CA87850001E330000305\n"));
    EXPECT_FALSE(ExportFormatOf(""));
}

// Four spellings of one moment all format to the same reception time.
TEST(ExportTime, TakesTheFormsExportsWrite) {
    for (const char* text : {"2026-11-14T18:37:02Z", "2026-11-14 18:37:02",
                             "2026-11-14T18:37:02+00:00", "2026-11-14T18:37:02.000Z"}) {
        const auto time = ParseExportTime(text);
        ASSERT_TRUE(time) << text;
        EXPECT_EQ(FormatReceptionTime(*time), "2026-11-14T18:37:02.000Z") << text;
    }
    // Refused: a day February lacks, an offset other than UTC, day-first order and hour 25.
    for (const char* text : {"2026-02-30T18:37:02Z", "2026-11-14T18:37:02+02:00",
                             "14.11.2026 18:37", "2026-11-14T25:00:00Z"}) {
        EXPECT_FALSE(ParseExportTime(text)) << text;
    }
}

// A file nested beyond reason is refused without exhausting the stack; escapes read as
// their characters.
TEST(JsonValues, RefusesDeepNestingAndReadsEscapes) {
    // A hundred thousand nested lists must fail to parse rather than recurse that deep.
    EXPECT_FALSE(ParseJson(std::string(100000, '[') + std::string(100000, ']')));
    const auto value = ParseJson(R"({"observer":"\u00c5ke \ud83d\udce1","n":-1.5e3,"ok":true})");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->TextOf("observer"), "\xc3\x85ke \xf0\x9f\x93\xa1");
    EXPECT_EQ(value->TextOf("n"), "-1.5e3");
    EXPECT_TRUE(value->Member("ok")->boolean);
    // A trailing comma in an object is refused.
    EXPECT_FALSE(ParseJson(R"({"a":1,})"));
}

}  // namespace
}  // namespace selvano
