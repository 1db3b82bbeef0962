/*
 * Writes outside text into the box and moves the shown frame after the decode that the text
 * causes. Append and Replace raise toNewestFrame_ and appending_ only while the box decodes, and
 * AfterDecode reads them at that point to move position_. frameCount_ and framesSkipped_ carry
 * each decode's results to the next call.
 */
#include "ui/input_box/input_box_feed.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace selvano {

void InputBoxFeed::Append(const std::function<void()>& write) {
    // No frames yet counts as being on the last frame; position 7 of 7 gives true, 6 of 7 gives
    // false.
    const bool onLastFrame = frameCount_ == 0 || position_.value() >= frameCount_;
    const QTextCursor operatorCursor = box_.textCursor();
    const int anchor = operatorCursor.anchor();
    const int position = operatorCursor.position();
    QScrollBar* rows = box_.verticalScrollBar();
    // Read before write runs, because the appended text raises the maximum.
    const bool showingTheEnd = rows->value() == rows->maximum();
    const int firstRowShown = rows->value();

    QTextCursor edit(box_.document());
    edit.beginEditBlock();
    write();
    toNewestFrame_ = onLastFrame;
    appending_ = true;
    edit.endEditBlock();  // the change, and the decode
    toNewestFrame_ = false;
    appending_ = false;

    // A cursor at the end would have moved along with the text.
    if (box_.textCursor().anchor() != anchor || box_.textCursor().position() != position) {
        // The document counts one character past the text, hence minus one; a cursor at 120 in
        // text cut to 100 goes to 100.
        const int last = box_.document()->characterCount() - 1;
        QTextCursor restored(box_.document());
        restored.setPosition(std::min(anchor, last));
        restored.setPosition(std::min(position, last), QTextCursor::KeepAnchor);
        box_.setTextCursor(restored);
    }
    rows->setValue(showingTheEnd ? rows->maximum() : firstRowShown);
}

void InputBoxFeed::Replace(const std::function<void()>& write) {
    toNewestFrame_ = true;
    write();
    toNewestFrame_ = false;
    QScrollBar* rows = box_.verticalScrollBar();
    rows->setValue(rows->maximum());
}

void InputBoxFeed::AfterDecode(int frameCount, int framesSkipped) {
    // Taken before framesSkipped_ is overwritten: 3 skipped before and 5 now means 2 fell off, so
    // frame 10 becomes 8, never going below the minimum.
    const int fellOff = framesSkipped - framesSkipped_;
    frameCount_ = frameCount;
    framesSkipped_ = framesSkipped;
    // Each runs the navigation's own handler.
    if (toNewestFrame_ && frameCount > 0) {
        position_.setValue(frameCount);
    } else if (appending_ && fellOff > 0) {
        position_.setValue(std::max(position_.value() - fellOff, position_.minimum()));
    }
}

}  // namespace selvano
