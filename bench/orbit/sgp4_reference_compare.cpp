// Compares our SGP4/SDP4 with Debian's python3-sgp4 (the same model: WGS-72, improved mode)
// over a week of 5-minute steps for near-earth, resonant and geostationary element sets,
// and prints the largest difference in position and velocity, against a target of 1 m.
//   sgp4_reference_compare [PYTHON]   (default /usr/bin/python3, where Debian puts sgp4)
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "orbit/sgp4.h"
#include "orbit/two_line_elements.h"

namespace {

using namespace selvano::orbit;

// Sets of the published verification file, one of each kind.
const char* const kCatalogs[] = {
    "00005",  // near earth, eccentric
    "06251",  // near earth, normal drag
    "28057",  // near earth, nearly circular, sun-synchronous
    "28350",  // near earth, perigee below 156 km
    "08195",  // 12-hour resonant, eccentricity 0.69
    "22674",  // 12-hour resonant, eccentricity 0.75
    "23599",  // deep space, not resonant
    "14128",  // one-day resonant, inclined
    "28626",  // geostationary, inclination near zero (Lyddane)
};

constexpr double kDays = 7;
constexpr double kStepMinutes = 5;
constexpr double kTargetMetres = 1;

}  // namespace

// The first argument, when given, replaces the default interpreter path.
int main(int argc, char** argv) {
    const std::string python = argc > 1 ? argv[1] : "/usr/bin/python3";
    std::ifstream file(SELVANO_SGP4_SETS);
    std::map<std::string, std::pair<std::string, std::string>> lines;
    std::string line;
    std::string line1;
    while (std::getline(file, line)) {
        if (line.starts_with("1 ")) {
            line1 = line;
        } else if (line.starts_with("2 ") && !lines.contains(line.substr(2, 5))) {
            lines[line.substr(2, 5)] = {line1, line.substr(0, 69)};
        }
    }

    char input[] = "/tmp/sgp4_reference_sets_XXXXXX";
    // mkstemp creates a uniquely named file; the descriptor is closed at once because the file is
    // reopened by name below.
    const int descriptor = ::mkstemp(input);
    if (descriptor < 0) {
        std::perror("cannot make a temporary file");
        return 1;
    }
    ::close(descriptor);
    std::map<std::string, Sgp4> models;
    {
        std::ofstream sets(input);
        for (const char* catalog : kCatalogs) {
            // operator[] yields empty lines for a catalog absent from the file.
            const auto& [l1, l2] = lines[catalog];
            const auto set = ParseTwoLineElements(l1, l2, {.checkChecksums = false});
            if (!set) {
                std::fprintf(stderr, "%s: %s\n", catalog, set.error().c_str());
                return 1;
            }
            const auto model = Sgp4::Create(*set);
            if (!model) {
                std::fprintf(stderr, "%s: %s\n", catalog, model.error().c_str());
                return 1;
            }
            models.emplace(catalog, *model);
            sets << l1 << '\t' << l2 << '\n';
        }
    }
    char command[1024];
    // The script gets the days and step minutes as arguments: 7 days at 5-minute steps gives 2017
    // steps per set, counting minute zero.
    std::snprintf(command, sizeof command, "%s %s %g %g < %s", python.c_str(),
                  SELVANO_SGP4_REFERENCE_SCRIPT, kDays, kStepMinutes, input);
    std::FILE* reference = ::popen(command, "r");
    if (reference == nullptr) {
        std::perror("cannot start python3");
        return 1;
    }
    struct Worst {
        double metres = 0;
        double mmPerSecond = 0;
        int compared = 0;
        int bothFailed = 0;
        int disagreed = 0;
    };
    std::map<std::string, Worst> worst;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, reference) != nullptr) {
        std::istringstream row(buffer);
        std::string catalog;
        double minutes = 0;
        // Each row begins with the catalog and minutes; rows for catalogs not built here are
        // skipped.
        row >> catalog >> minutes;
        const auto found = models.find(catalog);
        if (found == models.end()) {
            continue;
        }
        Worst& w = worst[catalog];
        const auto ours = found->second.Propagate(minutes);
        if (std::string(buffer).find("error") != std::string::npos) {
            // Only our success is counted as a disagreement; both failing counts as bothFailed.
            ++(ours ? w.disagreed : w.bothFailed);
            continue;
        }
        double state[6];
        for (double& value : state) {
            row >> value;
        }
        // The reference succeeded where ours failed, so this is a disagreement.
        if (!ours) {
            ++w.disagreed;
            continue;
        }
        double dp = 0;
        double dv = 0;
        // Differences are in km and km/s, so ×1000 gives metres and ×1e6 gives mm/s: a 0.0005 km
        // gap is 0.5 m.
        for (int axis = 0; axis < 3; ++axis) {
            dp += std::pow(ours->positionKm[axis] - state[axis], 2);
            dv += std::pow(ours->velocityKmPerS[axis] - state[3 + axis], 2);
        }
        w.metres = std::max(w.metres, std::sqrt(dp) * 1000);
        w.mmPerSecond = std::max(w.mmPerSecond, std::sqrt(dv) * 1e6);
        ++w.compared;
    }
    const int status = ::pclose(reference);
    std::remove(input);
    // A nonzero exit, or no row matching any catalog, means the reference never ran.
    if (status != 0 || worst.empty()) {
        std::fprintf(stderr,
                     "python3-sgp4 did not run (%s): install it with "
                     "'apt-get install python3-sgp4' or give the python that has it\n",
                     python.c_str());
        return 1;
    }
    double overall = 0;
    int disagreements = 0;
    std::printf("catalog  states  largest position difference  largest velocity difference\n");
    for (const char* catalog : kCatalogs) {
        // operator[] gives a zeroed entry for a catalog without rows, printed as zero states.
        const Worst& w = worst[catalog];
        std::printf("%s    %5d  %14.3g m  %22.3g mm/s%s\n", catalog, w.compared, w.metres,
                    w.mmPerSecond, w.bothFailed ? "  (both stop: decayed)" : "");
        overall = std::max(overall, w.metres);
        disagreements += w.disagreed;
    }
    std::printf(
        "largest difference over a week: %.3g m (target < %g m): %s; %d times where only "
        "one failed\n",
        overall, kTargetMetres, overall < kTargetMetres && disagreements == 0 ? "holds" : "MISSED",
        disagreements);
    // Success requires both conditions: every set under 1 m and no step where only one side
    // failed.
    return overall < kTargetMetres && disagreements == 0 ? 0 : 1;
}
