/*
 * Escapes and unescapes one field of a tab-separated row. AppendTabField writes each backslash,
 * tab, newline and carriage return as a backslash and a letter. UnescapedTabField reads those
 * pairs back, so any text survives a round trip inside one field.
 */
#include "archive/tab_fields.h"

namespace selvano {

// Every other byte is copied unchanged. A field of a, tab, b becomes a, backslash, t, b.
void AppendTabField(std::string& out, std::string_view field) {
    for (const char c : field) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

std::optional<std::string> UnescapedTabField(std::string_view escaped) {
    std::string field;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            field += escaped[i];
            continue;
        }
        // A backslash as the last character has nothing left to escape. It refuses the whole
        // field, as does any letter after a backslash other than the four handled below.
        if (++i == escaped.size()) {
            return std::nullopt;
        }
        switch (escaped[i]) {
            case '\\':
                field += '\\';
                break;
            case 't':
                field += '\t';
                break;
            case 'n':
                field += '\n';
                break;
            case 'r':
                field += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return field;
}

}  // namespace selvano
