#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>
#include <vector>

namespace {

struct ProgramRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun Nconvert(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(NCONVERT_PATH), arguments);
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

QStringList ConvertArguments(const QString& file) {
    return {"-out", "png", "-colors", "256", "-quiet", "-D", file};
}

void Append16(QByteArray& bytes, quint16 value) {
    bytes.append(static_cast<char>(value & 0xFF)).append(static_cast<char>(value >> 8));
}
void Append32(QByteArray& bytes, quint32 value) {
    Append16(bytes, static_cast<quint16>(value & 0xFFFF));
    Append16(bytes, static_cast<quint16>(value >> 16));
}

// A 24-bit Windows bitmap made byte by byte: rows bottom up, blue green red, each row
// padded to a multiple of four bytes. pixels are 0xRRGGBB, top row first.
QByteArray Bitmap24(int width, int height, const std::vector<quint32>& pixels) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const int imageBytes = rowBytes * height;
    QByteArray bytes("BM");
    Append32(bytes, 54 + imageBytes);  // file size
    Append32(bytes, 0);                // reserved
    Append32(bytes, 54);               // offset of the pixels
    Append32(bytes, 40);               // BITMAPINFOHEADER
    Append32(bytes, width);
    Append32(bytes, height);  // positive: bottom-up
    Append16(bytes, 1);       // planes
    Append16(bytes, 24);      // bits per pixel
    Append32(bytes, 0);       // no compression
    Append32(bytes, imageBytes);
    Append32(bytes, 2835);  // 72 dpi
    Append32(bytes, 2835);
    Append32(bytes, 0);
    Append32(bytes, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const quint32 rgb = pixels[y * width + x];
            bytes.append(static_cast<char>(rgb & 0xFF));
            bytes.append(static_cast<char>((rgb >> 8) & 0xFF));
            bytes.append(static_cast<char>((rgb >> 16) & 0xFF));
        }
        bytes.append(QByteArray(rowBytes - width * 3, '\0'));
    }
    return bytes;
}

int DistinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return static_cast<int>(colours.size());
}

class NconvertProgram : public testing::Test {
  protected:
    QString Place(const QString& name, const QByteArray& bytes) {
        const QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder_;
};

TEST_F(NconvertProgram, TurnsABitmapIntoAPngAndDeletesTheBitmap) {
    // 3 x 2 pixels: a row of 9 bytes padded to 12.
    const std::vector<quint32> pixels = {0xFF0000, 0x00FF00, 0x0000FF,
                                         0xFFFFFF, 0x000000, 0x808080};
    const QString bitmap = Place("sel2_22032021.bmp", Bitmap24(3, 2, pixels));

    const ProgramRun run = Nconvert(ConvertArguments(bitmap));

    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(bitmap));
    const QImage png(folder_.filePath("sel2_22032021.png"), "png");
    ASSERT_EQ(png.size(), QSize(3, 2));
    EXPECT_EQ(png.format(), QImage::Format_Indexed8);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(png.pixel(i % 3, i / 3), 0xFF000000u | pixels[i]) << "pixel " << i;
    }
}

TEST_F(NconvertProgram, ReducesAManyColouredPictureTo256Colours) {
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            picture.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
        }
    }
    ASSERT_EQ(DistinctColours(picture), 4096);
    const QString bitmap = folder_.filePath("many colours.bmp");
    ASSERT_TRUE(picture.save(bitmap, "bmp"));

    const ProgramRun run = Nconvert(ConvertArguments(bitmap));

    EXPECT_EQ(run.status, 0) << run.err.constData();
    const QImage png(folder_.filePath("many colours.png"), "png");
    EXPECT_EQ(png.size(), QSize(64, 64));
    EXPECT_LE(DistinctColours(png), 256);
    EXPECT_LE(png.colorCount(), 256);
    EXPECT_FALSE(QFileInfo::exists(bitmap));
}

TEST_F(NconvertProgram, KeepsTheBitmapWithoutDeleteOption) {
    const QString bitmap = Place("shot.bmp", Bitmap24(1, 1, {0x123456}));
    const ProgramRun run = Nconvert({"-out", "png", "-colors", "256", "-quiet", bitmap});
    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_TRUE(QFileInfo::exists(folder_.filePath("shot.png")));
    EXPECT_TRUE(QFileInfo::exists(bitmap));
}

struct BadInput {
    const char* what;
    QByteArray bytes;
};

void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.what;
}

class UnreadableInput : public NconvertProgram, public testing::WithParamInterface<BadInput> {};

TEST_P(UnreadableInput, FailsAndKeepsTheFile) {
    const QString bitmap = Place("sel2_22032021.bmp", GetParam().bytes);
    const ProgramRun run = Nconvert(ConvertArguments(bitmap));
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_EQ(QFile(bitmap).size(), GetParam().bytes.size());
    EXPECT_FALSE(QFileInfo::exists(folder_.filePath("sel2_22032021.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableInput,
    testing::Values(BadInput{"text", "IMAGE_PATH=/shots/\n"}, BadInput{"empty", ""},
                    BadInput{"cut off",
                             Bitmap24(4, 4, std::vector<quint32>(16, 0xAA5500)).left(30)}));

TEST_F(NconvertProgram, MissingFileFails) {
    const ProgramRun run = Nconvert(ConvertArguments(folder_.filePath("nothing.bmp")));
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(run.err.isEmpty());
}

TEST_F(NconvertProgram, PngThatCannotBeWrittenKeepsTheBitmap) {
    const QString bitmap = Place("shot.bmp", Bitmap24(1, 1, {0x123456}));
    ASSERT_TRUE(QDir(folder_.path()).mkdir("shot.png"));  // a folder where the PNG should go
    const ProgramRun run = Nconvert(ConvertArguments(bitmap));
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(bitmap));
    EXPECT_TRUE(QDir(folder_.filePath("shot.png")).isEmpty());
}

class WrongCommandLine : public NconvertProgram,
                         public testing::WithParamInterface<std::vector<const char*>> {};

TEST_P(WrongCommandLine, IsRefusedAndTouchesNothing) {
    const QString bitmap = Place("shot.bmp", Bitmap24(1, 1, {0x123456}));
    QStringList arguments;
    for (const char* argument : GetParam()) {
        arguments << argument;
    }
    arguments << bitmap;
    const ProgramRun run = Nconvert(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(bitmap));
    EXPECT_FALSE(QFileInfo::exists(folder_.filePath("shot.png")));
}

INSTANTIATE_TEST_SUITE_P(Arguments, WrongCommandLine,
                         testing::Values(std::vector<const char*>{"-out", "jpeg", "-D"},
                                         std::vector<const char*>{"-out", "png", "-colors", "16",
                                                                  "-D"},
                                         std::vector<const char*>{"-colors", "256", "-quiet", "-D"},
                                         std::vector<const char*>{"-out", "png", "-x", "-D"},
                                         std::vector<const char*>{"-out"}));

TEST(NconvertHelp, DescribesTheCommandLine) {
    const ProgramRun run = Nconvert({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains("-out png"));
    EXPECT_TRUE(run.out.contains("-colors 256"));
}

}  // namespace
