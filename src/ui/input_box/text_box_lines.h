// What the decoder reads from the input box.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <string>
#include <string_view>

class QPlainTextEdit;
class QTextDocument;

namespace selvano {

// The lines of the box as the operator sees them, joined with CR LF, as UTF-8. A text box
// keeps no line end of its own: every CR, LF or CR LF typed or pasted became a line break.
std::string TextBoxLines(const QPlainTextEdit& box);

// The same text, for a box that is decoded after every change. Reading the whole text out
// of the box costs far more than the decode, so a copy of it is kept up to date change by
// change, and the lines are written into a buffer that is reused from one change to the
// next.
class LiveTextBoxLines : public QObject {
  public:
    // Lives as long as box, as its child.
    explicit LiveTextBoxLines(QPlainTextEdit* box);

    // The lines of the box now; valid until the next call.
    std::string_view Lines();

  private:
    void FollowChange(int position, int removed, int added);
    void TakeWholeText();

    QPlainTextEdit* box_;
    QPointer<QTextDocument> document_;  // the document that raw_ copies
    QString raw_;                       // the document's raw text
    std::string lines_;                 // grows, never shrinks
};

}  // namespace selvano
