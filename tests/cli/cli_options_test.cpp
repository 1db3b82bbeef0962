/*
 * Checks ParseArguments, which turns a list of argument strings into either an options value or an
 * error message, and UsageText, the help text. Every test builds a fresh list, so no state is
 * shared between tests. A success is read through the result's bool conversion and ->, and a
 * failure through error(). The cases cover defaults, options mixed with input names, the GNU ways
 * of giving values, the start of each error message, the rules of listening and which options the
 * help offers in each build.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace selvano::cli {
namespace {

using Args = std::vector<std::string>;

TEST(ParseArguments, DefaultsToCsvFromStandardInput) {
    // With no arguments at all, the one input is "-" (standard input), the format is CSV and
    // scanning is off.
    const auto parsed = ParseArguments({});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->format, OutputFormat::Csv);
    EXPECT_EQ(parsed->inputs, Args{"-"});
    EXPECT_FALSE(parsed->scan);
}

TEST(ParseArguments, TakesFormatsAndFilesInAnyOrder) {
    // The later --format=table replaces the earlier json, while a.txt, - and b stay inputs in the
    // order given.
    const auto parsed =
        ParseArguments({"a.txt", "--format", "json", "-", "--scan", "--format=table", "b"});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->format, OutputFormat::Table);
    EXPECT_TRUE(parsed->scan);
    EXPECT_EQ(parsed->inputs, (Args{"a.txt", "-", "b"}));
}

TEST(ParseArguments, TakesNamesThatLookLikeOptionsAfterDoubleDash) {
    // After -- every argument is a name, so --help sets no flag and -f asks for no value.
    const auto parsed = ParseArguments({"--", "--help", "-f"});
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->help);
    EXPECT_EQ(parsed->inputs, (Args{"--help", "-f"}));
}

TEST(ParseArguments, RejectsWhatItCannotUse) {
    // Each list fails for its own reason: an unknown format, a missing value, unknown long and
    // short options, an empty value after =, and --heard even after a valid option.
    for (const Args& args : {Args{"--format", "xml"}, Args{"--format"}, Args{"--colour"},
                             Args{"-x", "file"}, Args{"--format="}, Args{"--scan", "--heard"}}) {
        const auto parsed = ParseArguments(args);
        EXPECT_FALSE(parsed) << args[0];
        // A failure must also carry a message that is not empty.
        EXPECT_FALSE(parsed.error().empty());
    }
}

// Every way a GNU program takes an option's value, and short options in a cluster.
TEST(ParseArguments, TakesOptionsTheWaysGnuProgramsDo) {
    // An empty follow or output means that option was not given, or, with -o -, that output goes
    // to standard output.
    struct Case {
        Args args;
        OutputFormat format;
        std::string follow;
        std::string output;
    };
    for (const Case& c : {
             // The cases cover a value glued to a short option, a value in the next argument, a
             // unique prefix (--form for --format), --name=value and --name value, and a cluster
             // of flags.
             Case{{"-fjson", "a"}, OutputFormat::Json, "", ""},
             Case{{"-f", "table", "a"}, OutputFormat::Table, "", ""},
             Case{{"--form=json", "a"}, OutputFormat::Json, "", ""},  // shortened
             Case{{"--follow=x.log"}, OutputFormat::Csv, "x.log", ""},
             Case{{"--follow", "x.log", "-ftable"}, OutputFormat::Table, "x.log", ""},
             Case{{"a", "-oout.csv"}, OutputFormat::Csv, "", "out.csv"},
             Case{{"--output=out.csv", "a"}, OutputFormat::Csv, "", "out.csv"},
             Case{{"-o", "-", "a"}, OutputFormat::Csv, "", ""},  // standard output
             Case{{"-hv"}, OutputFormat::Csv, "", ""},
         }) {
        const auto parsed = ParseArguments(c.args);
        ASSERT_TRUE(parsed) << c.args[0] << ": " << parsed.error();
        EXPECT_EQ(parsed->format, c.format) << c.args[0];
        EXPECT_EQ(parsed->follow, c.follow) << c.args[0];
        EXPECT_EQ(parsed->output, c.output) << c.args[0];
    }
    // -hv sets both flags, so the cluster is not taken as one option.
    const auto both = ParseArguments({"-hv"});
    EXPECT_TRUE(both->help && both->version);
    EXPECT_TRUE(ParseArguments({"-v"})->version);
}

TEST(ParseArguments, SaysWhatIsWrongWithAnOption) {
    struct Case {
        Args args;
        std::string message;
    };
    for (const Case& c : {
             // Errors about a short option that takes a value name its long form (-f as
             // '--format'), and --colour=red is reported without its value.
             Case{{"--colour"}, "unknown option '--colour'"},
             Case{{"--colour=red"}, "unknown option '--colour'"},
             Case{{"-x"}, "unknown option '-x'"},
             Case{{"--scan=yes"}, "option '--scan' takes no value"},
             Case{{"-f"}, "option '--format' needs a format: csv, table or json"},
             Case{{"a", "--follow"}, "option '--follow' needs the file to follow"},
             Case{{"--fo", "x"}, "option '--fo' is ambiguous: --format, --follow, --force?"},
             Case{{"--force", "a"}, "--force lets --output replace a file"},
             Case{{"-o", "", "a"}, "option '--output' needs the file to write"},
         }) {
        const auto parsed = ParseArguments(c.args);
        ASSERT_FALSE(parsed) << c.args[0];
        // Only the start of each message is compared, so the parser may add detail after it.
        EXPECT_EQ(parsed.error().substr(0, c.message.size()), c.message);
    }
}

TEST(ParseArguments, ListeningTakesOneInputAndItsOwnOptions) {
    // With --listen the one positional argument becomes the device rather than an input, and the
    // numeric options become numbers.
    const auto listen =
        ParseArguments({"--listen", "--passes-only", "--min-elevation=10", "--tle", "sat.tle",
                        "--keep-audio", "passes", "--keep-audio-mb", "500", "usb_input"});
    ASSERT_TRUE(listen) << listen.error();
    EXPECT_TRUE(listen->listen && listen->passesOnly);
    EXPECT_EQ(listen->device, "usb_input");
    // inputs stays empty here, not the "-" used when no input is named.
    EXPECT_TRUE(listen->inputs.empty());
    EXPECT_EQ(listen->minElevationDeg, 10);
    EXPECT_EQ(listen->tleFile, "sat.tle");
    EXPECT_EQ(listen->keepAudio, "passes");
    EXPECT_EQ(listen->keepAudioMegabytes, 500);
    EXPECT_EQ(ParseArguments({"--listen"})->device, "");  // the default input

    struct Case {
        Args args;
        std::string message;
    };
    for (const Case& c : {
             // Each case breaks one listening rule: more than one input, --follow or
             // --list-devices with --listen, an input after --list-devices, --passes-only without
             // --listen, --tle or --keep-audio in a call lacking --passes-only, a size or day
             // limit without --keep-audio, an elevation outside -90 to 90, or a size of 0.
             Case{{"--listen", "a", "b"}, "--listen takes one sound input"},
             Case{{"--listen", "--follow", "x.log"}, "--listen hears a sound input"},
             Case{{"--listen", "--list-devices"}, "--list-devices names the inputs"},
             Case{{"--list-devices", "a"}, "--list-devices takes no input"},
             Case{{"--passes-only", "a"}, "--passes-only is for --listen"},
             Case{{"--listen", "--tle", "a.tle"}, "--tle and --min-elevation choose"},
             Case{{"--listen", "--keep-audio", "d"}, "--keep-audio keeps the audio of each pass"},
             Case{{"--listen", "--passes-only", "--keep-audio-days", "3"},
                  "--keep-audio-mb and --keep-audio-days need --keep-audio"},
             Case{{"--listen", "--passes-only", "--min-elevation", "91"},
                  "--min-elevation '91': give degrees from -90 to 90"},
             Case{{"--listen", "--passes-only", "--keep-audio=d", "--keep-audio-mb=0"},
                  "--keep-audio-mb '0'"},
         }) {
        const auto parsed = ParseArguments(c.args);
        // Both of the first two arguments are printed, because the first alone does not tell these
        // cases apart.
        ASSERT_FALSE(parsed) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(parsed.error().substr(0, c.message.size()), c.message);
    }
}

// What the help offers is what the build can do, and the man page is checked against it.
TEST(UsageText, OffersOnlyWhatThisBuildCanDo) {
    const std::string usage = UsageText();
    for (const char* option :
         {"--format", "--output", "--force", "--follow", "--scan", "--help", "--version"}) {
        // Each of these options must be named in the help whatever the build holds.
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
#ifdef SELVANO_WITH_RECORDINGS
    EXPECT_NE(usage.find("--heard"), std::string::npos);
#else
    // Without recordings, neither --heard nor --start-time may appear.
    EXPECT_EQ(usage.find("--heard"), std::string::npos);
    EXPECT_EQ(usage.find("--start-time"), std::string::npos);
#endif
#ifdef SELVANO_WITH_LISTENING
    EXPECT_NE(usage.find("--listen"), std::string::npos);
#else
    // Without listening, the help says so in place of naming --listen.
    EXPECT_NE(usage.find("Listening to a sound input is not built into this program"),
              std::string::npos);
#endif
#ifdef SELVANO_WITH_SHARING
    EXPECT_NE(usage.find("--share"), std::string::npos);
#else
    EXPECT_EQ(usage.find("--share"), std::string::npos);
#endif
}

}  // namespace
}  // namespace selvano::cli
