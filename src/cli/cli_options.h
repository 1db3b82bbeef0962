#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/expected.h"
#include "records/frame_writer.h"
#include "records/reception_time.h"

namespace selvano::cli {

struct CliOptions {
    OutputFormat format = OutputFormat::Csv;
    std::vector<std::string> inputs;  // "-" is standard input
    std::string follow;               // the log to follow, when set
    std::string output;  // the file the records go to; empty (or "-" given): standard output
    bool force = false;  // the output may replace an existing file
    bool heard = false;  // write what recordings hold as text, not frames
    bool scan = false;   // find the frames inside the running text of logs
    bool share = false;  // send frames with reception times to the servers of the settings
    // Store frames with reception times in the archive: this file, or the user's when empty.
    std::optional<std::string> archive;
    // When the recordings started, given by the user: it wins over their metadata.
    std::optional<ReceptionTime> startTime;
    // Listen to a sound input (device; empty: the default one) until stopped.
    bool listen = false;
    std::string device;
    bool listDevices = false;  // name the sound inputs
    // Listen only while the satellite is above minElevationDeg, with its element sets from
    // tleFile (empty: TLE_FILE in conf.ini).
    bool passesOnly = false;
    std::string tleFile;
    double minElevationDeg = 0;
    // Keep each pass's audio as FLAC in this folder (none when empty), the oldest removed
    // past a size or an age.
    std::string keepAudio;
    std::optional<double> keepAudioMegabytes;
    std::optional<double> keepAudioDays;
    bool help = false;
    bool version = false;
};

// The options, or why the arguments cannot be used. Options and file names may come in
// any order, as GNU programs take them: "--format=json", "--format json", "-fjson" and
// "-f json" are one, long names may be shortened while they stay unambiguous, and "--"
// ends the options. On Windows, a file name with * or ? is expanded here (the shells
// there leave that to the program).
Expected<CliOptions, std::string> ParseArguments(const std::vector<std::string>& arguments);

// The text of --help, offering only what this build can do.
std::string UsageText();

}  // namespace selvano::cli
