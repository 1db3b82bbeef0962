/*
 * Checks how the main window takes files dragged onto it. DragAndDrop builds no real drag: it
 * sends a drag-enter event and then a drop event straight to one widget, and reports whether the
 * drop was accepted. Files turns paths into file URLs for that data. The tests open a log dropped
 * on the form or on child widgets, report an unreadable drop in one message box while keeping the
 * frames, and refuse dragged text or several files. DroppedFilePath is checked on its own.
 */
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "beacon_lines.h"
#include "form1_fixture.h"
#include "test_files.h"
#include "ui/logs/log_file_drop.h"

namespace selvano {
namespace {

class LogDrop : public Form1Test {
  protected:
    LogDrop() { EXPECT_TRUE(folder.isValid()); }

    // Drags data over the middle of target and drops it there, as the operator does;
    // whether the drag was taken.
    static bool DragAndDrop(QWidget* target, const QMimeData& data) {
        // Events want positions local to the target, so the center comes from the widget's own
        // rect; QRectF keeps a fractional center for the drop, and the enter event takes the
        // rounded point.
        const QPointF middle = QRectF(target->rect()).center();
        QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // sendEvent delivers at once, so the event's accepted flag can be read on the next line.
        QCoreApplication::sendEvent(target, &enter);
        // When the enter is refused no drop is sent and false is returned; this is how a test sees
        // the window refuse a drag.
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        // Runs anything posted while the drop was handled before the caller checks frame counts,
        // title or message boxes.
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }

    // The QMimeData is returned on the heap so callers can write *Files({...}) inline; the
    // temporary lives until the end of the full expression, which spans the DragAndDrop call.
    static std::unique_ptr<QMimeData> Files(const QStringList& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls << QUrl::fromLocalFile(path);
        }
        data->setUrls(urls);
        return data;
    }

    QTemporaryDir folder;
};

TEST_F(LogDrop, ALogDroppedOnTheWindowOrTheTextBoxIsOpened) {
    const QString path = folder.filePath("pass.txt");
    WriteFile(path, TextOf(CountedFrames(3)));
    // Each target must take the drop itself; scroll areas get their mouse events on the viewport,
    // so the viewport is the target there, not the area.
    for (QWidget* target : {static_cast<QWidget*>(&form), Text8()->viewport(),
                            static_cast<QWidget*>(Text1(2)), MSChart1()->viewport()}) {
        // Clearing the box first means the three frames counted in each pass come from that pass's
        // drop.
        SetText8("");
        ASSERT_TRUE(DragAndDrop(target, *Files({path}))) << target->objectName().toStdString();
        EXPECT_EQ(state.telemetry.FrameCount, 3);
        EXPECT_EQ(form.windowTitle(), "pass.txt - SELVANO-II CW Telemetry Decoder (QQ0QQ)");
    }
    EXPECT_TRUE(messageBoxes.shown.empty());
}

TEST_F(LogDrop, AnUnreadableDropIsToldAndTheTextStays) {
    SetText8(TextOf(CountedFrames(2)));
    // The folder's own path is a local file URL, so the drop is taken, but reading it as a log
    // fails.
    ASSERT_TRUE(DragAndDrop(&form, *Files({folder.path()})));
    ASSERT_EQ(messageBoxes.shown.size(), 1u);
    EXPECT_TRUE(messageBoxes.shown.front().text.contains("could not be read"));
    EXPECT_EQ(state.telemetry.FrameCount, 2);
}

// Only drag data with exactly one URL that is a local file yields a path; text, a web URL or two
// files give an empty string, and a space in the path comes back as is.
TEST(DroppedFilePath, IsTheOneLocalFileOfTheDragOnly) {
    QMimeData text;
    text.setText("SEL01CC");
    EXPECT_TRUE(DroppedFilePath(text).isEmpty());

    QMimeData web;
    web.setUrls({QUrl("https://example.org/pass.txt")});
    EXPECT_TRUE(DroppedFilePath(web).isEmpty());

    QMimeData two;
    two.setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b.txt")});
    EXPECT_TRUE(DroppedFilePath(two).isEmpty());

    QMimeData one;
    one.setUrls({QUrl::fromLocalFile("/tmp/pass 1.txt")});
    EXPECT_EQ(DroppedFilePath(one), "/tmp/pass 1.txt");
}

TEST_F(LogDrop, DraggedTextOrSeveralFilesAreNotTakenByTheWindow) {
    QMimeData text;
    text.setText(QString::fromStdString(FrameWithCounter(1)));
    EXPECT_FALSE(DragAndDrop(&form, text));
    const QString a = folder.filePath("a.txt");
    WriteFile(a, TextOf(CountedFrames(1)));
    // The same file listed twice is still two URLs, so it is refused like any two files.
    EXPECT_FALSE(DragAndDrop(&form, *Files({a, a})));
    EXPECT_EQ(state.telemetry.FrameCount, 0);
}

}  // namespace
}  // namespace selvano
