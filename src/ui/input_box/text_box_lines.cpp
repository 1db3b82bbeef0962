#include "ui/input_box/text_box_lines.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace selvano {

namespace {

// The raw text separates paragraphs with U+2029 and keeps a forced line break inside a
// paragraph as U+2028; both show as the start of a new line.
bool IsLineBreak(char16_t c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

// Calls put with each character of raw as a code point, a line break as 0, and a half of
// a surrogate pair that has no other half as '?', as the toolkit's own encoder does.
template <typename Put>
void ForEachCodePoint(QStringView raw, Put put) {
    const char16_t* c = raw.utf16();
    const char16_t* const end = c + raw.size();
    for (; c != end; ++c) {
        if (*c < 0x80) {
            put(static_cast<char32_t>(*c));
        } else if (IsLineBreak(*c)) {
            put(U'\0');
        } else if (IsHighSurrogate(*c) && c + 1 != end && IsLowSurrogate(c[1])) {
            put(0x10000 + ((static_cast<char32_t>(*c) - 0xD800) << 10) + (c[1] - 0xDC00));
            ++c;
        } else if (IsHighSurrogate(*c) || IsLowSurrogate(*c)) {
            put(U'?');
        } else {
            put(static_cast<char32_t>(*c));
        }
    }
}

std::size_t EncodedSize(char32_t c) {
    if (c == U'\0') {
        return 2;  // CR LF
    }
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

char* Encode(char32_t c, char* out) {
    if (c == U'\0') {
        *out++ = '\r';
        *out++ = '\n';
    } else if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Writes the lines of raw at the start of buffer, which grows when they need more room,
// and gives their length. One pass measures and one writes, so that the cost stays in
// proportion to the text and a buffer kept from an earlier call is reused.
std::size_t WriteLines(QStringView raw, std::string& buffer) {
    std::size_t size = 0;
    ForEachCodePoint(raw, [&size](char32_t c) { size += EncodedSize(c); });
    if (buffer.size() < size) {
        buffer.resize(size);
    }
    char* out = buffer.data();
    ForEachCodePoint(raw, [&out](char32_t c) { out = Encode(c, out); });
    return size;
}

}  // namespace

std::string TextBoxLines(const QPlainTextEdit& box) {
    std::string lines;
    lines.resize(WriteLines(box.document()->toRawText(), lines));
    return lines;
}

LiveTextBoxLines::LiveTextBoxLines(QPlainTextEdit* box) : QObject(box), box_(box) {
    TakeWholeText();
}

std::string_view LiveTextBoxLines::Lines() {
    // The copy is checked against the box's length; a box given another document, or a
    // change that was reported short, starts the copy over.
    if (document_ != box_->document() || raw_.size() != box_->document()->characterCount() - 1) {
        TakeWholeText();
    }
    const std::size_t size = WriteLines(raw_, lines_);  // may move the buffer
    return {lines_.data(), size};
}

void LiveTextBoxLines::TakeWholeText() {
    if (document_ != nullptr) {
        disconnect(document_, nullptr, this, nullptr);
    }
    document_ = box_->document();
    raw_ = document_->toRawText();
    connect(document_, &QTextDocument::contentsChange, this, &LiveTextBoxLines::FollowChange);
}

void LiveTextBoxLines::FollowChange(int position, int removed, int added) {
    // A document counts a paragraph separator after its last line that its raw text leaves
    // out, and some changes count it among the characters removed and added. What a change
    // put in is read from the document up to the end of the raw text; what it took out
    // follows from the lengths before and after.
    Q_UNUSED(removed);
    const qsizetype length = document_->characterCount() - 1;
    const qsizetype put = std::min<qsizetype>(added, length - position);
    const qsizetype taken = raw_.size() - (length - put);
    if (position < 0 || put < 0 || taken < 0 || position + taken > raw_.size()) {
        TakeWholeText();
        return;
    }
    QTextCursor change(document_);
    change.setPosition(position);
    change.setPosition(position + put, QTextCursor::KeepAnchor);
    raw_.replace(position, taken, change.selectedText());
}

}  // namespace selvano
