/*
 * Checks how ValuePanel fills the nine value boxes from the decoded frame at the scroll position.
 * It covers names and units at start-up, each channel's text for the default frame, and whether a
 * second frame's value replaces or keeps the first frame's text. It also covers positions outside
 * the stored frames. The form tests go through Form1Test with SetText8 and HScroll1, while the
 * last test builds a panel on bare controls.
 */
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include <memory>

#include "beacon_lines.h"
#include "form1_fixture.h"
#include "ui/frames/value_panel.h"

namespace selvano {
namespace {

using ValuePanelView = Form1Test;

TEST_F(ValuePanelView, StartUpNamesTheChannelsAndLeavesTheBoxesEmpty) {
    const char* const names[] = {
        "Data type", "Mode", "Battery Voltage",    "Battery Current",    "Battery Temp",
        "BOBC Time", "Fuse", "Abnormality Status", "Abnormality Counter"};
    // Only channels 0 to 7 have unit labels; the check below confirms that no Label2_8 exists.
    const char* const units[] = {"", "", "V", "mA", "C", "s", "", ""};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(Option1(k)->text(), names[k]) << k;
        EXPECT_EQ(Text1(k)->accessibleName(), names[k]) << k;
        EXPECT_TRUE(Text1(k)->text().isEmpty()) << k;
    }
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(Label2(k)->text(), units[k]) << k;
    }
    EXPECT_EQ(form.findChild<QLabel*>("Label2_8"), nullptr);
}

TEST_F(ValuePanelView, ShowsEveryChannelOfTheFrameAtThePosition) {
    SetText8(TextOf({FrameLine({})}));
    // Values for default FrameFields; the three converted analogue values are compared through
    // WithSystemMark.
    const QString expected[] = {"HK",
                                "SAFE",
                                WithSystemMark("4.00"),
                                WithSystemMark("1250.00"),
                                WithSystemMark("24.90"),
                                "123456",
                                "FUSE WKD",
                                "00001111",
                                "10"};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(Text1(k)->text(), expected[k]) << k;
    }
}

struct SecondFrame {
    const char* what;
    FrameFields fields;
    int channel;
    const char* text;  // the box's text with frame 2 shown after frame 1 of default fields
};

void PrintTo(const SecondFrame& c, std::ostream* os) {
    *os << c.what;
}

FrameFields With(void (*change)(FrameFields&)) {
    FrameFields fields;
    change(fields);
    return fields;
}

class StepToSecondFrame : public Form1Test, public testing::WithParamInterface<SecondFrame> {};

TEST_P(StepToSecondFrame, WritesOrKeepsTheBoxText) {
    const SecondFrame& c = GetParam();
    // Frame 1 uses default fields, so a box that keeps its text after stepping to frame 2 shows
    // frame 1's value.
    SetText8(TextOf({FrameLine({}), FrameLine(c.fields)}));
    HScroll1()->setValue(2);
    EXPECT_EQ(Text1(c.channel)->text(), WithSystemMark(QString::fromLatin1(c.text)));
}

// The keep cases are codes the panel does not map, so frame 1's text stays. Worked values: current
// 00 gives 1000 * (5 / 6) * (0 / 51 - 2.5) = -2083.33; voltage FF, 255 / 51, gives 5.00; time
// FFFFFFFF reads as a signed 32-bit -1; status A prints as eight binary digits.
INSTANTIATE_TEST_SUITE_P(
    Channels, StepToSecondFrame,
    testing::Values(
        SecondFrame{"data type 3 keeps HK", With([](FrameFields& f) { f.dataType = '3'; }), 0,
                    "HK"},
        SecondFrame{"mode 0 keeps SAFE", With([](FrameFields& f) { f.mode = '0'; }), 1, "SAFE"},
        SecondFrame{"mode 3 keeps SAFE", With([](FrameFields& f) { f.mode = '3'; }), 1, "SAFE"},
        SecondFrame{"mode 2 is HEATER", With([](FrameFields& f) { f.mode = '2'; }), 1, "HEATER"},
        SecondFrame{"voltage FF is 5.00", With([](FrameFields& f) { f.voltage = "FF"; }), 2,
                    "5.00"},
        SecondFrame{"current 00 is -2083.33", With([](FrameFields& f) { f.current = "00"; }), 3,
                    "-2083.33"},
        SecondFrame{"thermistor 40 is 49.32", With([](FrameFields& f) { f.thermistor = "40"; }), 4,
                    "49.32"},
        SecondFrame{"time FFFFFFFF is -1", With([](FrameFields& f) { f.time = "FFFFFFFF"; }), 5,
                    "-1"},
        SecondFrame{"fuse 0 is OK", With([](FrameFields& f) { f.fuse = '0'; }), 6, "OK"},
        SecondFrame{"fuse 2 is OK", With([](FrameFields& f) { f.fuse = '2'; }), 6, "OK"},
        SecondFrame{"status 10 in binary", With([](FrameFields& f) { f.status = 'A'; }), 7,
                    "00001010"},
        SecondFrame{"counter FF is 255", With([](FrameFields& f) { f.counter = "FF"; }), 8,
                    "255"}));

// The panel on its own controls, to reach positions the scroll bar never offers.
TEST(ValuePanel, PositionWithoutAStoredFrameWritesNothing) {
    // Builds the panel on its own controls, each box starting as "old", so any write is visible.
    TelemetryState telemetry;
    std::array<std::unique_ptr<QRadioButton>, 9> options;
    std::array<std::unique_ptr<QLineEdit>, 9> boxes;
    PanelControls controls;
    for (std::size_t k = 0; k < 9; ++k) {
        options[k] = std::make_unique<QRadioButton>();
        boxes[k] = std::make_unique<QLineEdit>(QStringLiteral("old"));
        controls.Option1[k] = options[k].get();
        controls.Text1[k] = boxes[k].get();
    }
    ValuePanel panel(telemetry, controls, ".");
    // Positions 0, -1 and 301 fall outside the stored slots 1 to 300; each returns false and
    // leaves every box unchanged.
    for (const int position : {0, 301, -1}) {
        EXPECT_FALSE(panel.ShowFrame(position)) << position;
    }
    for (const auto& box : boxes) {
        EXPECT_EQ(box->text(), "old");
    }
    // A store slot that was never written holds zeros.
    EXPECT_TRUE(panel.ShowFrame(300));
    EXPECT_EQ(boxes[0]->text(), "HK");
    EXPECT_EQ(boxes[1]->text(), "old");
    EXPECT_EQ(boxes[7]->text(), "00000000");
}

}  // namespace
}  // namespace selvano
