/*
 * Checks how ExpectedFrameHeader chooses a header: a header stored with RememberFrameHeader wins,
 * otherwise the header shared by most frame lines in the document is used, and the result is empty
 * when there are too few frame lines or they disagree. Each case gets fresh settings in its own
 * temporary folder, so a remembered header never carries over into a later case.
 */
#include "ui/listen/expected_frame_header.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace selvano {
namespace {

TEST(ExpectedFrameHeader, TheOneRememberedElseTheOneMostFrameLinesInTheBoxShare) {
    struct Case {
        const char* name;
        QString remembered;
        QString box;
        QString expected;
    };
    // Four lines begin with the same three letters, one of them in lower case and split by spaces;
    // the others are a title and noise.
    const QString sample = QStringLiteral(
        "SELVANO-II beacon copied by QQ0QQ\n"
        "SEL01C9868C0001E25E00031F\n"
        "sel01 cb8880 0001e3c6 000317\n"
        "SEL01C9888A0001E29A00031F\n"
        "qrm qrm\n"
        "SEL01C989890001E2B8000318\n");
    const Case cases[] = {
        {"the last pass's header first", QStringLiteral("ABC"), sample, QStringLiteral("ABC")},
        {"else the frames in the box, as the decoder reads them",
         {},
         sample,
         QStringLiteral("SEL")},
        {"too few frames to tell", {}, QStringLiteral("SEL01C9868C0001E25E00031F\n"), {}},
        {"frames that do not agree",
         {},
         QStringLiteral("SEL01C9868C0001E25E00031F\nXYZ01C9868C0001E25E00031F\n"
                        "ABC01C9868C0001E25E00031F\n"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        // An INI file in a new temporary folder starts empty for every case.
        QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        // An empty remembered value means nothing is stored for that case.
        if (!c.remembered.isEmpty()) {
            RememberFrameHeader(settings, c.remembered);
        }
        QTextDocument box(c.box);
        EXPECT_EQ(ExpectedFrameHeader(settings, box), c.expected);
    }
}

}  // namespace
}  // namespace selvano
