#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace selvano::cli {
namespace {

using Args = std::vector<std::string>;

TEST(ParseArguments, DefaultsToCsvFromStandardInput) {
    const auto parsed = ParseArguments({});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->format, OutputFormat::Csv);
    EXPECT_EQ(parsed->inputs, Args{"-"});
    EXPECT_FALSE(parsed->scan);
}

TEST(ParseArguments, TakesFormatsAndFilesInAnyOrder) {
    const auto parsed =
        ParseArguments({"a.txt", "--format", "json", "-", "--scan", "--format=table", "b"});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->format, OutputFormat::Table);
    EXPECT_TRUE(parsed->scan);
    EXPECT_EQ(parsed->inputs, (Args{"a.txt", "-", "b"}));
}

TEST(ParseArguments, TakesNamesThatLookLikeOptionsAfterDoubleDash) {
    const auto parsed = ParseArguments({"--", "--help", "-f"});
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->help);
    EXPECT_EQ(parsed->inputs, (Args{"--help", "-f"}));
}

TEST(ParseArguments, RejectsWhatItCannotUse) {
    for (const Args& args : {Args{"--format", "xml"}, Args{"--format"}, Args{"--colour"},
                             Args{"-x", "file"}, Args{"--format="}, Args{"--scan", "--heard"}}) {
        const auto parsed = ParseArguments(args);
        EXPECT_FALSE(parsed) << args[0];
        EXPECT_FALSE(parsed.error().empty());
    }
}

}  // namespace
}  // namespace selvano::cli
