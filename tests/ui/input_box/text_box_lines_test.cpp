/*
 * Checks that LiveTextBoxLines, which keeps a copy of the box's text for the decoder, reads the
 * same as TextBoxLines(box) after each kind of edit. Each case sets its starting text, confirms
 * that the two agree, applies its edit through the widget and compares both against the expected
 * text. In that text lines are joined by CR LF, a trailing CR LF appears only when the box ends in
 * an empty line, and characters beyond ASCII are written as UTF-8. Each instantiated test is named
 * after the case's what field.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/input_box/text_box_lines.h"

namespace selvano {
namespace {

// One parameter case: a name, the starting text, the edit to apply, and the expected decoder text.
struct BoxEdit {
    const char* what;
    const char* before;  // the text of the box before the edit
    std::function<void(QPlainTextEdit&)> edit;
    std::string lines;  // what the decoder reads afterwards
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const BoxEdit& edit, std::ostream* os) {
    *os << edit.what;
}

// Positions count characters, and each line end takes one position: in "one\ntwo\nthree", 4 to 7
// covers "two".
void Select(QPlainTextEdit& box, int from, int to) {
    QTextCursor cursor(box.document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

class TextBoxLinesAfter : public testing::TestWithParam<BoxEdit> {};

// The copy kept for the decoder reads the same as the box itself after every kind of edit.
TEST_P(TextBoxLinesAfter, AnEditReadsAsTheBoxShowsIt) {
    QPlainTextEdit box;
    box.setPlainText(QString::fromUtf8(GetParam().before));
    // The live copy is created before the edit, so it has to follow the box's changes rather than
    // read the text once.
    LiveTextBoxLines live(&box);
    // Both readers must already agree on the starting text, so a later mismatch comes from the
    // edit alone.
    ASSERT_EQ(std::string(live.Lines()), TextBoxLines(box));

    box.setFocus();
    GetParam().edit(box);
    EXPECT_EQ(TextBoxLines(box), GetParam().lines);
    EXPECT_EQ(std::string(live.Lines()), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, TextBoxLinesAfter,
    testing::Values(BoxEdit{"TypedLines", "",
                            [](QPlainTextEdit& box) {
                                QTest::keyClicks(&box, "ab");
                                QTest::keyClick(&box, Qt::Key_Return);
                                QTest::keyClicks(&box, "c");
                            },
                            "ab\r\nc"},
                    // A forced line break inside a paragraph starts a new line all the same.
                    BoxEdit{"ShiftReturn", "",
                            [](QPlainTextEdit& box) {
                                QTest::keyClicks(&box, "a");
                                // Shift+Return puts a line separator inside the block instead of
                                // starting a new block, yet it must still read as a line end.
                                QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
                                QTest::keyClicks(&box, "b");
                            },
                            "a\r\nb"},
                    BoxEdit{"TypedInTheMiddle", "one\ntwo\nthree",
                            [](QPlainTextEdit& box) {
                                // Position 5 lies just after the "t" of "two", so "x" yields
                                // "txwo".
                                Select(box, 5, 5);
                                QTest::keyClicks(&box, "x");
                            },
                            "one\r\ntxwo\r\nthree"},
                    // The same length as before: only the text tells the edit.
                    BoxEdit{"RetypedOverASelection", "one\ntwo\nthree",
                            [](QPlainTextEdit& box) {
                                // The three typed letters replace "two" at the same length, so
                                // only a changed text can reveal this edit.
                                Select(box, 4, 7);
                                QTest::keyClicks(&box, "TWO");
                            },
                            "one\r\nTWO\r\nthree"},
                    BoxEdit{"DeletedAcrossLines", "one\ntwo\nthree",
                            [](QPlainTextEdit& box) {
                                // Positions 2 to 6 span "e\ntw", leaving "on" joined to "o" as
                                // "ono".
                                Select(box, 2, 6);
                                QTest::keyClick(&box, Qt::Key_Delete);
                            },
                            "ono\r\nthree"},
                    BoxEdit{"PasteUndone", "one\ntwo",
                            [](QPlainTextEdit& box) {
                                QGuiApplication::clipboard()->setText("\nthree\nfour");
                                box.moveCursor(QTextCursor::End);
                                box.paste();
                                // Undo must restore the copy exactly as it was before the paste.
                                box.undo();
                            },
                            "one\r\ntwo"},
                    BoxEdit{"PastedOverASelection", "one\ntwo\nthree",
                            [](QPlainTextEdit& box) {
                                // The clipboard mixes CR LF, CR and LF, and each one becomes a
                                // line end. The trailing LF meets the original line end after
                                // "two" and leaves an empty line before "three".
                                QGuiApplication::clipboard()->setText("1\r\n2\r3\n");
                                Select(box, 4, 7);
                                box.paste();
                            },
                            "one\r\n1\r\n2\r\n3\r\n\r\nthree"},
                    BoxEdit{"AppendedAtTheEnd", "one",
                            [](QPlainTextEdit& box) {
                                QTextCursor end(box.document());
                                end.movePosition(QTextCursor::End);
                                // An insert through a cursor, with no key events, must reach the
                                // copy too.
                                end.insertText("\ntwo\n");
                            },
                            "one\r\ntwo\r\n"},
                    BoxEdit{"Replaced", "old\ntext",
                            [](QPlainTextEdit& box) { box.setPlainText("new\r\ntext\r"); },
                            "new\r\ntext\r\n"},
                    BoxEdit{"Cleared", "old\ntext", [](QPlainTextEdit& box) { box.clear(); }, ""},
                    // Two, three and four bytes of UTF-8; a half of a surrogate pair alone is
                    // written as '?'.
                    BoxEdit{"NonAsciiTyped", "25",
                            [](QPlainTextEdit& box) {
                                box.moveCursor(QTextCursor::End);
                                // The text is inserted at the end, after the starting "25".
                                box.insertPlainText(QStringLiteral(" \u00B0C \u2713 \U0001F600 ") +
                                                    QChar(0xD800));
                            },
                            "25 \xC2\xB0"
                            "C \xE2\x9C\x93 \xF0\x9F\x98\x80 ?"},
                    BoxEdit{"GivenAnotherDocument", "old",
                            [](QPlainTextEdit& box) {
                                // QPlainTextEdit accepts only a document with a plain-text layout,
                                // and parenting the document to the box gives the box ownership of
                                // it.
                                auto* document = new QTextDocument(&box);
                                document->setDocumentLayout(new QPlainTextDocumentLayout(document));
                                document->setPlainText("other\nbox");
                                // After the swap, the live copy must read the new document and not
                                // keep the old one.
                                box.setDocument(document);
                            },
                            "other\r\nbox"}),
    [](const testing::TestParamInfo<BoxEdit>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace selvano
