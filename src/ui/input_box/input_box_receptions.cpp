#include "ui/input_box/input_box_receptions.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "decoder/frame_lines.h"
#include "decoder/heard_uncertainty.h"
#include "decoder/telemetry_state.h"
#include "ui/input_box/line_origins.h"

namespace selvano {

namespace {

// The lines, and the partial line after them, one block each.
QString BoxText(const ReceivedLines& received) {
    QStringList blocks;
    for (const Reception& line : received.lines) {
        blocks << QString::fromStdString(line.text);
    }
    if (received.partial) {
        blocks << QString::fromStdString(*received.partial);
    }
    return blocks.join(u'\n');
}

}  // namespace

InputBoxReceptions::InputBoxReceptions(QPlainTextEdit& box, QScrollBar& position)
    : box_(box), feed_(box, position) {}

void InputBoxReceptions::Take(const ReceivedLines& received) {
    if (received.startsOver) {
        liveText_ = received.source.Live();
        Replace(received);
    } else {
        liveText_ = liveText_ || received.source.Live();
        Append(received);
    }
}

void InputBoxReceptions::Replace(const ReceivedLines& received) {
    confidences_.clear();
    KeepConfidences(received.lines);  // first: the box decodes as soon as its text changes
    const auto write = [&] {
        box_.setPlainText(BoxText(received));
        Stamp(0, received.lines);
    };
    // Text from a live source is there to watch the newest lines and frames.
    if (received.source.Live()) {
        feed_.Replace(write);
    } else {
        write();
    }
    KeepPartial(received);
}

void InputBoxReceptions::Append(const ReceivedLines& received) {
    const bool samePartial =
        partial_ && partial_->source == received.source && received.partial == partial_->text;
    if (received.lines.empty() && (samePartial || !received.partial)) {
        return;
    }
    KeepConfidences(received.lines);
    QTextDocument& document = *box_.document();
    const QTextBlock last = document.lastBlock();
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    // The partial line the source wrote last time is replaced by what it became, unless
    // the operator has edited it: then it is theirs, and what comes goes on a line of its
    // own after it, as it does after any other text.
    const bool replacesPartial = partial_ && partial_->source == received.source &&
                                 last.text() == QString::fromStdString(partial_->text);
    const bool newLine = !replacesPartial && !last.text().isEmpty();
    if (replacesPartial) {
        end.setPosition(last.position(), QTextCursor::KeepAnchor);
    }
    const QString text = (newLine ? QStringLiteral("\n") : QString()) + BoxText(received);
    KeepPartial(received);
    feed_.Append([&] {
        const int firstBlock = last.blockNumber() + (newLine ? 1 : 0);
        end.insertText(text);  // one change, one decode
        Stamp(firstBlock, received.lines);
    });
}

void InputBoxReceptions::KeepPartial(const ReceivedLines& received) {
    partial_.reset();
    if (received.partial) {
        partial_ = Partial{received.source, *received.partial};
    }
}

void InputBoxReceptions::Stamp(int firstBlock, const std::vector<Reception>& lines) const {
    QTextBlock block = box_.document()->findBlockByNumber(firstBlock);
    for (const Reception& line : lines) {
        if (!block.isValid()) {
            break;
        }
        StampReceivedLine(block, line);
        block = block.next();
    }
}

void InputBoxReceptions::KeepConfidences(const std::vector<Reception>& lines) {
    std::string frame;
    for (const Reception& line : lines) {
        if (line.confidence.empty() || !NormaliseFrameLine(line.text, frame)) {
            continue;
        }
        if (auto confidence = FrameLineConfidence(line.text, line.confidence)) {
            confidences_.insert_or_assign(frame, std::move(*confidence));
        }
    }
}

void InputBoxReceptions::MarkHeardUncertainly(TelemetryState& telemetry) const {
    if (confidences_.empty()) {
        return;
    }
    for (int n = 1; n <= telemetry.FrameCount; ++n) {
        FrameRecord* record = telemetry.Frames.Find(n);
        if (const auto heard = confidences_.find(record->RawText); heard != confidences_.end()) {
            selvano::MarkHeardUncertainly(*record, heard->second);
        }
    }
}

void InputBoxReceptions::AfterDecode(const DecodeSummary& summary, int frameCount) {
    feed_.AfterDecode(frameCount, summary.frameLinesSkipped);
}

}  // namespace selvano
