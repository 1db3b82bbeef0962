// Lets GoogleTest print Qt values readably when an expectation fails.
#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>
#include <ostream>

// Quotes make an empty string or stray spaces visible in failure output.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        *os << (i == 0 ? "" : ", ");
        // Each element goes through the QString overload above, so it is quoted too.
        PrintTo(texts[i], os);
    }
    *os << '}';
}

inline void PrintTo(const QSize& size, std::ostream* os) {
    *os << size.width() << " x " << size.height();
}

// name() writes the colour as #rrggbb.
inline void PrintTo(const QColor& colour, std::ostream* os) {
    *os << colour.name().toStdString();
}
