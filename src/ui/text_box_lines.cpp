#include "ui/text_box_lines.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace selvano {

std::string TextBoxLines(const QPlainTextEdit& box) {
    // The raw text separates paragraphs with U+2029 and keeps a forced line break inside a
    // paragraph as U+2028; both show as the start of a new line.
    QString text = box.document()->toRawText();
    const QString crLf = QStringLiteral("\r\n");
    text.replace(QChar::ParagraphSeparator, crLf);
    text.replace(QChar::LineSeparator, crLf);
    return text.toStdString();
}

}  // namespace selvano
