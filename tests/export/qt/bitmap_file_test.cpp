/*
 * Checks WriteBitmap24, which saves a QImage as a 24-bit BMP and returns an Expected whose error
 * holds a reason and a nameTaken flag. The success case reads the header bytes directly and loads
 * the file back with QImage to compare pixels. Every failure case must leave no file behind.
 */
#include "export/qt/bitmap_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include "common/file_size_limit.h"
#include "qt_printers.h"

namespace selvano {
namespace {

TEST(WriteBitmap24, WritesA24BitBitmapOfTheImage) {
    QTemporaryDir folder;
    // The source has an alpha channel, and one corner pixel differs, to show colours and pixel
    // order survive the move to 24 bits.
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(4, 2, QColor(250, 0, 128));
    const QString path = folder.filePath("shot.bmp");

    ASSERT_TRUE(WriteBitmap24(image, path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 54 bytes are the 14-byte file header plus the 40-byte info header, enough to read the field
    // at offset 28.
    ASSERT_GE(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), "BM");
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 24);  // bits per pixel
    const QImage back(path);
    EXPECT_EQ(back.size(), QSize(5, 3));
    EXPECT_EQ(back.pixelColor(0, 0), QColor(10, 200, 30));
    // The bottom-right pixel would come back wrong if rows were flipped or colour channels
    // swapped.
    EXPECT_EQ(back.pixelColor(4, 2), QColor(250, 0, 128));
}

TEST(WriteBitmap24, MissingFolderGivesTheReasonAndNoFile) {
    QTemporaryDir folder;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    const auto result = WriteBitmap24(image, folder.filePath("gone/shot.bmp"));
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().reason.isEmpty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST(WriteBitmap24, FullDiskGivesTheReasonAndNoFile) {
    QTemporaryDir folder;
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::black);
    Expected<void, BitmapNotWritten> result;
    {
        // 64 × 64 pixels at 3 bytes each is 12288 bytes of pixel data, far past the 1024-byte
        // limit.
        const testing_support::FileSizeLimit fullDisk(1024);
        result = WriteBitmap24(image, folder.filePath("shot.bmp"));
    }
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().nameTaken);
    EXPECT_EQ(result.error().reason, "File too large");
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST(WriteBitmap24, EmptyImageIsNotWritten) {
    QTemporaryDir folder;
    // A default QImage is null and has no size.
    const auto result = WriteBitmap24(QImage(), folder.filePath("shot.bmp"));
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().reason.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.filePath("shot.bmp")));
}

}  // namespace
}  // namespace selvano
