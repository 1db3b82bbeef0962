/*
 * Checks that InputBoxFeed::Append turns a whole edit into a single textChanged of the box, and
 * that every line the edit writes already carries its reception stamp by then. A listener on
 * textChanged counts the signals and rereads all stamps through LineOrigins each time.
 */
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ui/input_box/input_box_feed.h"
#include "ui/input_box/line_origins.h"

namespace selvano {
namespace {

using namespace std::chrono;

// The second line is stamped two seconds after this time, so the two stamps can be told apart.
constexpr ReceptionTime kHeard = sys_days{2026y / 11 / 14} + 18h + 37min + 2800ms;

// The box decodes on every change: the lines it is fed must carry their stamps by then.
TEST(InputBoxFeed, AnAppendIsOneChangeWhoseLinesAreStampedWhenItIsTold) {
    QPlainTextEdit box;
    box.setPlainText("typed");
    QScrollBar position(Qt::Horizontal);
    InputBoxFeed feed(box, position);
    int changes = 0;
    std::vector<std::optional<ReceptionTime>> stampsSeen;
    // stampsSeen is cleared on each signal, so it holds only what the latest change saw.
    QObject::connect(&box, &QPlainTextEdit::textChanged, [&] {
        ++changes;
        stampsSeen.clear();
        for (const LineOrigin& origin : LineOrigins(*box.document())) {
            stampsSeen.push_back(origin.receivedUtc);
        }
    });

    feed.Append([&] {
        QTextCursor end(box.document());
        end.movePosition(QTextCursor::End);
        end.insertText("\nfirst heard");
        // Each stamp is set right after its insert, while lastBlock is still the line just
        // written.
        StampReceptionTime(box.document()->lastBlock(), kHeard);
        end.insertText("\nsecond heard");
        StampReceptionTime(box.document()->lastBlock(), kHeard + 2s);
    });

    EXPECT_EQ(changes, 1);
    // The typed line was never stamped, and it still has an entry holding no time.
    const std::vector<std::optional<ReceptionTime>> expected{std::nullopt, kHeard, kHeard + 2s};
    EXPECT_EQ(stampsSeen, expected);
}

}  // namespace
}  // namespace selvano
