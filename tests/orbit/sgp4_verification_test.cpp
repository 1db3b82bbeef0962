// The published verification run of the revised SGP4/SDP4: every element set of its test
// file, at every time its expected output lists, against the positions and velocities that
// the authors' reference code printed. Sets that decay or break down must fail right after
// the last time printed for them, and the set with an impossible mean motion at once.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "orbit/sgp4.h"
#include "orbit/two_line_elements.h"

namespace selvano::orbit {
namespace {

struct ExpectedState {
    double minutes;
    StateVector state;
};

struct VerificationCase {
    std::string line1;
    std::string line2;
    double startMinutes;
    double stopMinutes;
    double stepMinutes;
    std::vector<ExpectedState> expected;
};

std::string DataFile(const std::string& name) {
    return std::string(SELVANO_ORBIT_TEST_DATA) + "/" + name;
}

// The test file's sets, each with the run's start, stop and step after column 69 of
// line 2, paired in order with the sections of the expected output.
std::vector<VerificationCase> LoadCases() {
    std::vector<VerificationCase> cases;
    std::ifstream tle(DataFile("sgp4_verification.tle"));
    std::string line;
    std::string line1;
    while (std::getline(tle, line)) {
        if (line.starts_with("1 ")) {
            line1 = line;
        } else if (line.starts_with("2 ")) {
            VerificationCase c{line1, line, 0, 0, 0, {}};
            std::istringstream run(line.substr(69));
            run >> c.startMinutes >> c.stopMinutes >> c.stepMinutes;
            cases.push_back(c);
        }
    }
    std::ifstream out(DataFile("sgp4_verification_expected.txt"));
    int section = -1;
    while (std::getline(out, line)) {
        if (line.find("xx") != std::string::npos) {
            ++section;
            continue;
        }
        std::istringstream row(line);
        ExpectedState e{};
        row >> e.minutes;
        for (double& p : e.state.positionKm) {
            row >> p;
        }
        for (double& v : e.state.velocityKmPerS) {
            row >> v;
        }
        if (row && section >= 0 && section < static_cast<int>(cases.size())) {
            cases[section].expected.push_back(e);
        }
    }
    return cases;
}

// The reference output is printed to 0.01 mm and 1 micrometre a second: a millimetre and two
// micrometres a second leave room for little more than rounding.
constexpr double kPositionToleranceKm = 1e-6;
constexpr double kVelocityToleranceKmPerS = 2e-9;

TEST(Sgp4Verification, EveryPublishedCaseMatchesItsExpectedStates) {
    const auto cases = LoadCases();
    ASSERT_EQ(cases.size(), 33u);
    double worstPosition = 0;
    double worstVelocity = 0;
    int checked = 0;
    int deepSpaceSets = 0;
    for (const VerificationCase& c : cases) {
        SCOPED_TRACE(c.line1);
        const auto set = ParseTwoLineElements(c.line1, c.line2, {.checkChecksums = false});
        ASSERT_TRUE(set) << set.error();
        const auto model = Sgp4::Create(*set);
        if (set->catalogNumber == 33334) {
            // 0.00001 revolutions a day: no orbit about the earth.
            EXPECT_FALSE(model);
            continue;
        }
        ASSERT_TRUE(model) << model.error();
        deepSpaceSets += model->IsDeepSpace() ? 1 : 0;
        ASSERT_FALSE(c.expected.empty());
        for (const ExpectedState& e : c.expected) {
            const auto state = model->Propagate(e.minutes);
            ASSERT_TRUE(state) << "at " << e.minutes << " min: " << state.error();
            for (int axis = 0; axis < 3; ++axis) {
                const double dp = std::fabs(state->positionKm[axis] - e.state.positionKm[axis]);
                const double dv =
                    std::fabs(state->velocityKmPerS[axis] - e.state.velocityKmPerS[axis]);
                worstPosition = std::max(worstPosition, dp);
                worstVelocity = std::max(worstVelocity, dv);
                EXPECT_LT(dp, kPositionToleranceKm) << "position at " << e.minutes << " min";
                EXPECT_LT(dv, kVelocityToleranceKmPerS) << "velocity at " << e.minutes << " min";
            }
            ++checked;
        }
        const double last = c.expected.back().minutes;
        if (last + c.stepMinutes <= c.stopMinutes) {
            // The reference stopped early: the satellite decayed or the model broke down.
            EXPECT_FALSE(model->Propagate(last + c.stepMinutes))
                << "expected a failure after " << last << " min";
        }
    }
    EXPECT_GT(checked, 500);
    EXPECT_GE(deepSpaceSets, 15);
    RecordProperty("worst_position_km", std::to_string(worstPosition));
    RecordProperty("worst_velocity_km_s", std::to_string(worstVelocity));
    std::printf("checked %d states; largest differences %.3g km, %.3g km/s\n", checked,
                worstPosition, worstVelocity);
}

}  // namespace
}  // namespace selvano::orbit
