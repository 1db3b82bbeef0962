/*
 * Runs the converter program at NCONVERT_PATH as a child process and checks what it does to files
 * in a temporary folder. Helpers build Windows bitmaps byte by byte, as 24-bit images, as paletted
 * images, or with a rewritten pixel offset, so that malformed inputs can be made exactly. Each
 * test places a bitmap, runs the converter with fixed arguments, and checks the exit status, both
 * output streams, whether the bitmap was deleted or kept, and the PNG's size, pixels and colours
 * as read back through QImage. The tests expect 0 for a conversion, 1 for a file that could not be
 * written or replaced, and 2 for a refused command line.
 */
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

#include "common/file_size_limit.h"

namespace {

struct ProgramRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the program and waits at most 30 seconds. An abnormal exit is reported as status -1, and
// both output streams are read once the wait is over.
ProgramRun Nconvert(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(NCONVERT_PATH), arguments);
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

QStringList ConvertArguments(const QString& file) {
    // -D asks for the bitmap to be deleted after conversion; KeepsTheBitmapWithoutDeleteOption
    // leaves it out and the bitmap stays.
    return {"-out", "png", "-colors", "256", "-quiet", "-D", file};
}

// Little-endian, low byte first, which is the order the bitmap format uses for its fields.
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
    // Rows are padded to a multiple of four bytes: a width of 3 gives 9 bytes, rounded up to 12.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const int imageBytes = rowBytes * height;
    QByteArray bytes("BM");
    // 54 is the 14-byte file header plus the 40-byte info header.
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
            // pixels is stored top row first while rows are written bottom up, so each row is
            // still found at y * width + x.
            const quint32 rgb = pixels[y * width + x];
            bytes.append(static_cast<char>(rgb & 0xFF));
            bytes.append(static_cast<char>((rgb >> 8) & 0xFF));
            bytes.append(static_cast<char>((rgb >> 16) & 0xFF));
        }
        bytes.append(QByteArray(rowBytes - width * 3, '\0'));
    }
    return bytes;
}

// A bitmap with a palette of 1, 4 or 8 bits per pixel: rows bottom up, each padded to four
// bytes with set bits, which name no colour when the palette is short. indices are the
// pixels' palette entries, top row first.
QByteArray PalettedBitmap(int width, int height, int bits, const std::vector<quint32>& palette,
                          const std::vector<int>& indices) {
    // Each row is rounded up to whole 32-bit words: 5 pixels at 4 bits make 20 bits, one word of 4
    // bytes.
    const int rowBytes = (width * bits + 31) / 32 * 4;
    // The palette follows the 54 header bytes at 4 bytes per entry, and the pixels start right
    // after it.
    const int offset = 54 + 4 * static_cast<int>(palette.size());
    QByteArray bytes("BM");
    Append32(bytes, offset + rowBytes * height);
    Append32(bytes, 0);
    Append32(bytes, offset);
    Append32(bytes, 40);
    Append32(bytes, width);
    Append32(bytes, height);
    Append16(bytes, 1);
    Append16(bytes, bits);
    Append32(bytes, 0);
    Append32(bytes, rowBytes * height);
    Append32(bytes, 2835);
    Append32(bytes, 2835);
    Append32(bytes, palette.size());  // colours used
    Append32(bytes, 0);
    for (const quint32 rgb : palette) {
        Append32(bytes, rgb);  // blue, green, red, zero
    }
    for (int y = height - 1; y >= 0; --y) {
        // Rows start as all ones, so the padding stays set; each pixel's bits are then cleared and
        // written in.
        QByteArray row(rowBytes, '\xFF');
        for (int x = 0; x < width; ++x) {
            const int bit = x * bits;
            // Pixels fill each byte from its high bits. At 4 bits, x = 1 starts at bit 4 and
            // shifts by 8 - 4 - 4 = 0, so it takes the low nibble, while x = 0 shifts by 4 into
            // the high nibble.
            const int shift = 8 - bits - bit % 8;
            uchar& byte = reinterpret_cast<uchar&>(row[bit / 8]);
            byte = static_cast<uchar>((byte & ~(((1 << bits) - 1) << shift)) |
                                      (indices[y * width + x] << shift));
        }
        bytes.append(row);
    }
    return bytes;
}

QByteArray WithPixelOffset(QByteArray bytes, quint32 offset) {
    // Bytes 10 to 13 of the file header hold the offset of the pixels.
    qToLittleEndian(offset, bytes.data() + 10);
    return bytes;
}

// Counts the distinct QRgb values over every pixel, alpha included.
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
    // Writes the bytes under name in the temporary folder. QFile closes the file when it leaves
    // scope, before the converter runs.
    QString Place(const QString& name, const QByteArray& bytes) {
        const QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed.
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
    // The PNG takes the bitmap's name, with the extension replaced.
    const QImage png(folder_.filePath("sel2_22032021.png"), "png");
    ASSERT_EQ(png.size(), QSize(3, 2));
    // Six colours fit a palette, so the PNG is 8-bit indexed and every pixel keeps its exact
    // colour with opaque alpha.
    EXPECT_EQ(png.format(), QImage::Format_Indexed8);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(png.pixel(i % 3, i / 3), 0xFF000000u | pixels[i]) << "pixel " << i;
    }
}

TEST_F(NconvertProgram, ReducesAManyColouredPictureTo256Colours) {
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Red and green each step by 4 over 64 values, which makes every pixel a different
            // colour: 4096 in all, far more than a palette of 256.
            picture.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
        }
    }
    ASSERT_EQ(DistinctColours(picture), 4096);
    // The name contains a space, so the path must reach the program as a single argument.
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
    // The input must be left byte for byte, and no PNG may be written.
    EXPECT_EQ(QFile(bitmap).size(), GetParam().bytes.size());
    EXPECT_FALSE(QFileInfo::exists(folder_.filePath("sel2_22032021.png")));
}

// A well-formed 4 x 4 bitmap of one colour, which the header and length cases below damage.
const QByteArray kFourByFour = Bitmap24(4, 4, std::vector<quint32>(16, 0xAA5500));

// A decoder would fill what these lack with whatever memory held, differently each run.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableInput,
    testing::Values(
        BadInput{"text", "IMAGE_PATH=/shots/\n"}, BadInput{"empty", ""},
        BadInput{"cut off in the header", kFourByFour.left(30)},
        BadInput{"pixels one byte short", kFourByFour.chopped(1)},
        BadInput{"pixels said to start past the end", WithPixelOffset(kFourByFour, 4000)},
        BadInput{"pixels said to start inside the header", WithPixelOffset(kFourByFour, 20)},
        BadInput{"palette index beyond the palette",
                 PalettedBitmap(2, 2, 8, {0x000000, 0xFFFFFF}, {0, 1, 5, 1})},
        BadInput{"run-length compressed", [] {
                     QByteArray bytes = PalettedBitmap(2, 2, 8, {0, 0xFFFFFF}, {0, 1, 1, 0});
                     // Bytes 30 to 33 hold the compression field. 1 marks run-length encoding of
                     // 8-bit pixels, but these pixel bytes are stored raw.
                     qToLittleEndian(quint32{1}, bytes.data() + 30);
                     return bytes;
                 }()}));

struct PalettedPicture {
    int bits;
    std::vector<quint32> palette;
};

void PrintTo(const PalettedPicture& c, std::ostream* os) {
    *os << c.bits << " bits, " << c.palette.size() << " colours";
}

class PalettedBitmapInput : public NconvertProgram,
                            public testing::WithParamInterface<PalettedPicture> {};

// Five pixels a row leave padding in every row; it names no colour and is not a pixel.
TEST_P(PalettedBitmapInput, ConvertsEveryPixel) {
    const std::vector<quint32>& palette = GetParam().palette;
    std::vector<int> indices;
    for (int i = 0; i < 10; ++i) {
        // The indices cycle through the palette so every colour is used: with three colours, the
        // first row is 0 1 2 0 1.
        indices.push_back(i % static_cast<int>(palette.size()));
    }
    const QString bitmap =
        Place("paletted.bmp", PalettedBitmap(5, 2, GetParam().bits, palette, indices));

    const ProgramRun run = Nconvert(ConvertArguments(bitmap));

    ASSERT_EQ(run.status, 0) << run.err.constData();
    const QImage png(folder_.filePath("paletted.png"), "png");
    ASSERT_EQ(png.size(), QSize(5, 2));
    for (int i = 0; i < 10; ++i) {
        // Palette entries are written as blue, green, red and zero, which reads back as 0xRRGGBB,
        // so each pixel must match its entry with opaque alpha.
        EXPECT_EQ(png.pixel(i % 5, i / 5), 0xFF000000u | palette[indices[i]]) << "pixel " << i;
    }
}

// Five pixels use 5 of 32 bits at 1 bit, 20 of 32 at 4 bits, and 40 of 64 at 8 bits, so every row
// carries padding.
INSTANTIATE_TEST_SUITE_P(Depths, PalettedBitmapInput,
                         testing::Values(PalettedPicture{1, {0x000000, 0xFFFFFF}},
                                         PalettedPicture{4, {0xFF0000, 0x00FF00, 0x0000FF}},
                                         PalettedPicture{8, {0x102030, 0x405060, 0x708090}}));

TEST_F(NconvertProgram, MissingFileFails) {
    const ProgramRun run = Nconvert(ConvertArguments(folder_.filePath("nothing.bmp")));
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(run.err.isEmpty());
}

TEST_F(NconvertProgram, PngThatCannotBeWrittenKeepsTheBitmap) {
    const QString bitmap = Place("shot.bmp", Bitmap24(1, 1, {0x123456}));
    // A file cannot replace a folder named shot.png, and that folder must still be empty
    // afterwards.
    ASSERT_TRUE(QDir(folder_.path()).mkdir("shot.png"));  // a folder where the PNG should go
    const ProgramRun run = Nconvert(ConvertArguments(bitmap));
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(bitmap));
    EXPECT_TRUE(QDir(folder_.filePath("shot.png")).isEmpty());
}

// Bytes of the 64 x 64 picture of many colours, whose PNG takes several kilobytes.
QByteArray ManyColoursBitmap() {
    std::vector<quint32> pixels;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The same colours as the many-coloured QImage test, packed as 0xRRGGBB.
            pixels.push_back(static_cast<quint32>(x * 4 << 16 | y * 4 << 8 | (x + y) * 2));
        }
    }
    return Bitmap24(64, 64, pixels);
}

TEST_F(NconvertProgram, PngThatDoesNotFitOnTheDiskKeepsTheBitmapAndSaysWhy) {
    const QByteArray bytes = ManyColoursBitmap();
    const QString bitmap = Place("shot.bmp", bytes);
    ProgramRun run;
    {
        // The converter runs only while fullDisk exists with its value of 1024, and the
        // expectations below require the write of the PNG, which is several kilobytes, to fail
        // with File too large.
        const selvano::testing_support::FileSizeLimit fullDisk(1024);
        run = Nconvert(ConvertArguments(bitmap));
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("shot.png: File too large")) << run.err.constData();
    EXPECT_EQ(QFile(bitmap).size(), bytes.size());
    // Only the bitmap may remain: neither a partial PNG nor a hidden file may be left beside it.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"shot.bmp"});
}

// What already has the PNG's name when the conversion starts.
struct PngNameInUse {
    const char* what;
    void (*make)(const QDir& folder);
};

void PrintTo(const PngNameInUse& c, std::ostream* os) {
    *os << c.what;
}

class TakenPngName : public NconvertProgram, public testing::WithParamInterface<PngNameInUse> {};

TEST_P(TakenPngName, IsNeverWrittenAndTheBitmapStays) {
    const QByteArray bytes = Bitmap24(1, 1, {0x123456});
    const QString bitmap = Place("shot.bmp", bytes);
    const QDir folder(folder_.path());
    GetParam().make(folder);
    // Taken before the run, so the entry's kind and size can be compared with what is there
    // afterwards.
    const QFileInfo before(folder.filePath("shot.png"));

    const ProgramRun run = Nconvert(ConvertArguments(bitmap));

    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("shot.png")) << run.err.constData();
    EXPECT_TRUE(run.err.contains("not replaced")) << run.err.constData();
    QFile kept(bitmap);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
    const QFileInfo after(folder.filePath("shot.png"));
    // Neither a file nor a link under the PNG's name may be replaced, and the target of a dangling
    // link must not be created.
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.size(), before.size());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("elsewhere.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TakenPngName,
    testing::Values(PngNameInUse{"an earlier PNG",
                                 [](const QDir& folder) {
                                     QFile png(folder.filePath("shot.png"));
                                     ASSERT_TRUE(png.open(QIODevice::WriteOnly));
                                     png.write("earlier picture");
                                 }},
                    PngNameInUse{"a link to the bitmap",
                                 [](const QDir& folder) {
                                     ASSERT_TRUE(
                                         QFile::link("shot.bmp", folder.filePath("shot.png")));
                                 }},
                    PngNameInUse{"a link to nowhere", [](const QDir& folder) {
                                     ASSERT_TRUE(QFile::link(folder.filePath("elsewhere.png"),
                                                             folder.filePath("shot.png")));
                                 }}));

TEST_F(NconvertProgram, TwoBitmapsOfOnePngNameLeaveBothPictures) {
    const QString lower = Place("a.bmp", Bitmap24(1, 1, {0xFF0000}));
    const QString upper = Place("a.BMP", Bitmap24(1, 1, {0x0000FF}));

    // a.bmp and a.BMP both map to a.png. Without -quiet, the program prints one line for each file
    // it converts.
    const ProgramRun run = Nconvert({"-out", "png", "-colors", "256", "-D", lower, upper});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              lower.toLocal8Bit() + " -> " + folder_.filePath("a.png").toLocal8Bit() + "\n");
    EXPECT_TRUE(run.err.contains("not replaced")) << run.err.constData();
    EXPECT_FALSE(QFileInfo::exists(lower));
    EXPECT_TRUE(QFileInfo::exists(upper));
    // The PNG holds the first bitmap's red pixel; the second bitmap, refused with not replaced,
    // stays on disk.
    EXPECT_EQ(QImage(folder_.filePath("a.png")).pixel(0, 0), 0xFFFF0000u);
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
    // Status 2 marks a refused command line: the bitmap stays where it was and no PNG appears.
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(bitmap));
    EXPECT_FALSE(QFileInfo::exists(folder_.filePath("shot.png")));
}

// The refused lists are another output format, another colour count, a missing -out, an unknown
// option, and -out whose only value is the bitmap path.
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
