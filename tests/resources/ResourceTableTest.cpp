// Every resource has the size, pixel format, key colour and sound format the windows rely on.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <optional>

#include "Catalogue.h"
#include "platform/Resources.h"

namespace {

QByteArray fileOf(const QString& name)
{
    return quorvex::res::file(name);
}

// Built from the last byte down, so the byte at `at` ends up lowest: 0x11 0x2B gives 0x2B11,
// 11025. The cast to quint8 keeps bytes from 0x80 up from being sign-extended into the higher
// bits. There is no bounds check here, so callers first assert that the data is long enough.
quint32 le(const QByteArray& d, int at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(d[at + i]);
    return v;
}

class PictureFiles : public ::testing::TestWithParam<catalogue::Picture> {};

TEST_P(PictureFiles, HaveTheirSizeFormatAndKey)
{
    const catalogue::Picture& p = GetParam();
    const QByteArray bmp = fileOf(catalogue::filePath(p));
    // 54 bytes are the 14-byte file header and the 40-byte BITMAPINFOHEADER, which hold the fields
    // read below.
    ASSERT_GE(bmp.size(), 54);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(le(bmp, 14, 4), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(int(le(bmp, 18, 4)), p.width);
    // A file with its rows stored top-down has a negative height, which the cast to int would
    // bring out as a mismatch.
    EXPECT_EQ(int(le(bmp, 22, 4)), p.height) << "bottom-up rows";
    EXPECT_EQ(int(le(bmp, 28, 2)), p.depth);
    EXPECT_EQ(le(bmp, 30, 4), 0u) << "uncompressed";
    EXPECT_EQ(int(le(bmp, 46, 4)), p.palette);

    const QImage img = catalogue::load(p);
    ASSERT_EQ(img.size(), QSize(p.width, p.height));
    // The 24-bit pictures have no palette, and the catalogue gives 0 for them.
    if (p.depth == 8) {
        EXPECT_EQ(img.colorCount(), p.palette);
    }
    // Not asked of a WhiteKey picture: its key is not what autoKey() finds, as the Emblem test
    // shows for sm.
    if (p.drawn == catalogue::Drawn::AutoKey) {
        EXPECT_EQ(quorvex::res::autoKey(img), p.key);
    }
}

// The program reads its pictures itself: into the very image the toolkit's BMP reader makes of
// the file (format, pixels, palette, density), at 1x and 2x, and the size from the header.
TEST_P(PictureFiles, ReadAsTheToolkitReadsThem)
{
    const catalogue::Picture& p = GetParam();
    for (const qreal ratio : {1.0, 2.0}) {
        QBuffer file;
        file.setData(fileOf(catalogue::filePath(p, ratio > 1 ? "@2x" : "")));
        file.open(QIODevice::ReadOnly);
        QImageReader reader(&file, "bmp");
        const QImage expected = reader.read();
        ASSERT_FALSE(expected.isNull()) << reader.errorString().toStdString();
        QImage ours = catalogue::load(p, ratio);
        EXPECT_EQ(ours.devicePixelRatio(), ratio);
        // The ratio has just been checked on its own; it is set back to 1 so that what follows
        // compares what came from the file.
        ours.setDevicePixelRatio(1);
        EXPECT_EQ(ours.format(), expected.format()) << "at " << ratio;
        EXPECT_EQ(ours.colorTable(), expected.colorTable()) << "at " << ratio;
        EXPECT_EQ(ours.dotsPerMeterX(), expected.dotsPerMeterX());
        EXPECT_EQ(ours.dotsPerMeterY(), expected.dotsPerMeterY());
        EXPECT_TRUE(ours == expected) << "the pixels differ at " << ratio;
    }
    // formPictureSize() takes a form's name, so the named bitmaps have nothing to ask it.
    if (p.form) {
        EXPECT_EQ(
            quorvex::res::formPictureSize(QString::fromLatin1(p.form), QString::fromLatin1(p.name)),
            QSize(p.width, p.height));
    }
}

// The 2x variant: the same file format at twice the size each way, the same key colour, and
// drawn anew at that density rather than enlarged: an enlarged picture has every 2 x 2 block
// of one colour.
TEST_P(PictureFiles, HaveA2xVariantDrawnAtTwiceTheDensity)
{
    const catalogue::Picture& p = GetParam();
    const QByteArray bmp = fileOf(catalogue::filePath(p, "@2x"));
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(int(le(bmp, 18, 4)), 2 * p.width);
    EXPECT_EQ(int(le(bmp, 22, 4)), 2 * p.height);
    EXPECT_EQ(int(le(bmp, 28, 2)), p.depth);
    EXPECT_EQ(le(bmp, 30, 4), 0u) << "uncompressed";
    EXPECT_EQ(int(le(bmp, 46, 4)), p.palette);

    const QImage img = catalogue::load(p, 2);
    ASSERT_EQ(img.size(), QSize(2 * p.width, 2 * p.height));
    EXPECT_EQ(img.devicePixelRatio(), 2.0);
    EXPECT_EQ(img.deviceIndependentSize(), QSizeF(p.width, p.height));
    if (p.drawn == catalogue::Drawn::AutoKey) {
        EXPECT_EQ(quorvex::res::autoKey(img), p.key);
    }
    // autoKey() is not compared with p.key here, so the bottom-left pixel is held against that of
    // the 1x picture instead.
    if (p.drawn == catalogue::Drawn::WhiteKey) {
        EXPECT_EQ(img.pixel(0, img.height() - 1), catalogue::load(p).pixel(0, p.height - 1));
    }
    // Counts the 2 x 2 blocks in which some pixel differs from the top-left one; a block adds at
    // most 1. A 41 x 41 picture has 82 x 82 pixels at 2x, so 1681 blocks. Plain pixel doubling
    // would leave the count at 0, and a single block with detail is enough to pass.
    int mixed = 0;
    for (int y = 0; y + 1 < img.height(); y += 2) {
        for (int x = 0; x + 1 < img.width(); x += 2) {
            const QRgb c = img.pixel(x, y);
            mixed += img.pixel(x + 1, y) != c || img.pixel(x, y + 1) != c ||
                     img.pixel(x + 1, y + 1) != c;
        }
    }
    EXPECT_GT(mixed, 0) << "2 x 2 blocks with detail";
    // Up to a ratio of 1 the 1x picture itself.
    EXPECT_EQ(catalogue::load(p, 1), catalogue::load(p));
}

INSTANTIATE_TEST_SUITE_P(All, PictureFiles, ::testing::ValuesIn(catalogue::pictures()),
                         [](const auto& info) {
                             // The form has to be part of the name, since test names must be
                             // unique: "aus" is both a named bitmap and a picture of Form1, and
                             // "Image1" is in Form1 and Form2. This gives Bitmap_aus and
                             // Form1_aus.
                             return std::string(info.param.form ? info.param.form : "Bitmap") +
                                    "_" + info.param.name;
                         });

TEST(BoardColour, IsTheTopLeftOfTheHoleAndTheGroundOfHolesAndRings)
{
    EXPECT_EQ(quorvex::res::boardColour(), catalogue::kBoard);
    // Three corners, clockwise from the top left. The bottom-left one is left out because leucht1
    // has its key colour there, not the board's.
    const auto corners = [](const QImage& img) {
        return std::vector<QPoint>{
            {0, 0}, {img.width() - 1, 0}, {img.width() - 1, img.height() - 1}};
    };
    for (const QImage& img : {quorvex::res::bitmap(u"gr"), quorvex::res::bitmap(u"kl"),
                              quorvex::res::formPicture(u"Form1", u"leucht1")})
        for (QPoint at : corners(img))
            EXPECT_EQ(img.pixel(at), catalogue::kBoard) << at.x() << "," << at.y();
    // The ground of the opaque holes reaches the bottom-left too; the rings keep green there.
    EXPECT_EQ(quorvex::res::bitmap(u"gr").pixel(0, 24), catalogue::kBoard);
}

TEST(Emblem, KeyIsWhiteWhileItsBottomLeftIsGreen)
{
    const QImage sm = quorvex::res::formPicture(u"Form1", u"sm");
    // Keying sm by autoKey() would leave out this green and keep the white ground, which is why
    // the catalogue marks it WhiteKey and passes white to keyed().
    EXPECT_EQ(quorvex::res::autoKey(sm), 0xff58c44eu);
    EXPECT_EQ(sm.pixel(16, 2 + 1), 0xffffffffu) << "white ground inside the frame";
}

TEST(Lid, PenColourOfThePaletteRingsIsAtFiftyZero)
{
    // qRgb() sets alpha to 255, as pixel() gives it for an opaque picture. The colour is not the
    // white that is deckel's key, so the pixel is not among those left out.
    EXPECT_EQ(quorvex::res::formPicture(u"Form1", u"deckel").pixel(50, 0), qRgb(204, 171, 153));
}

// What a sound file must hold. For "beg", 6824 samples at 11025 a second are about 0.62 seconds.
struct Wave {
    const char* name;
    int rate;
    int samples;  // length in seconds times rate, rounded
};

void PrintTo(const Wave& w, std::ostream* os)
{
    *os << w.name;
}

class Sounds : public ::testing::TestWithParam<Wave> {};

TEST_P(Sounds, AreMonoPcmWithOneFmtAndOneDataChunk)
{
    const Wave w = GetParam();
    const QByteArray d = quorvex::res::wave(QString::fromLatin1(w.name));
    // 44 bytes is the smallest file with both chunks: 12 for the RIFF header, 8 + 16 for the
    // format and 8 for the header of the data.
    ASSERT_GE(d.size(), 44);
    EXPECT_TRUE(d.startsWith("RIFF"));
    // The RIFF size does not count the id and the size field themselves, 8 bytes together.
    EXPECT_EQ(int(le(d, 4, 4)), d.size() - 8);
    EXPECT_EQ(d.mid(8, 4), "WAVE");
    int fmtChunks = 0, dataChunks = 0;
    QByteArray data;
    // Walks the chunks from just behind "WAVE". A chunk starts with a 4-byte id and a 4-byte size,
    // so the walk ends when fewer than 8 bytes are left.
    for (int at = 12; at + 8 <= d.size();) {
        const QByteArray id = d.mid(at, 4);
        const int size = int(le(d, at + 4, 4));
        // Has to stop the test: the reads below rely on the chunk's body lying inside the file.
        ASSERT_LE(at + 8 + size, d.size()) << id.constData();
        if (id == "fmt ") {
            ++fmtChunks;
            // The last field read, the bits at at + 22, ends 24 bytes into the chunk: 8 of header
            // and 16 of body.
            ASSERT_GE(size, 16);
            EXPECT_EQ(le(d, at + 8, 2), 1u) << "PCM";
            EXPECT_EQ(le(d, at + 10, 2), 1u) << "mono";
            EXPECT_EQ(int(le(d, at + 12, 4)), w.rate);
            // One channel of two bytes per sample: 22050 samples a second make 44100 bytes.
            EXPECT_EQ(int(le(d, at + 16, 4)), w.rate * 2) << "byte rate";
            EXPECT_EQ(le(d, at + 20, 2), 2u) << "block align";
            EXPECT_EQ(le(d, at + 22, 2), 16u) << "bits";
        } else if (id == "data") {
            ++dataChunks;
            data = d.mid(at + 8, size);
        }
        // Chunks start at even offsets, so an odd-sized body is followed by a padding byte the
        // size does not count: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    EXPECT_EQ(fmtChunks, 1);
    EXPECT_EQ(dataChunks, 1);
    // Two bytes per sample. It must hold before sample() is used, which indexes data up to
    // w.samples - 1 unchecked. Without a data chunk, data is still empty and the test ends here.
    ASSERT_EQ(data.size(), w.samples * 2);
    // Starts and ends at rest, so playing it gives no click; and it is not silence.
    const auto sample = [&](int i) { return qint16(le(data, i * 2, 2)); };
    // 64 of a full scale of 32768 is about 0.2 percent.
    EXPECT_LT(std::abs(sample(0)), 64);
    EXPECT_LT(std::abs(sample(w.samples - 1)), 64);
    int peak = 0;
    for (int i = 0; i < w.samples; ++i)
        peak = std::max(peak, std::abs(int(sample(i))));
    // Roughly a quarter of full scale.
    EXPECT_GT(peak, 8000);
}

INSTANTIATE_TEST_SUITE_P(All, Sounds,
                         ::testing::Values(Wave{"beg", 11025, 6824}, Wave{"tst", 11025, 573},
                                           Wave{"stn", 22050, 3771}, Wave{"blub", 22050, 1257},
                                           Wave{"no", 11025, 2183}, Wave{"ende", 11025, 14586},
                                           Wave{"bells", 11025, 8192}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CursorCase {
    const char* name;
    QPoint hotspot;
};

void PrintTo(const CursorCase& c, std::ostream* os)
{
    *os << c.name;
}

class Cursors : public ::testing::TestWithParam<CursorCase> {};

TEST_P(Cursors, Are32By32With256ColoursAndTheirHotspotOnTheTip)
{
    const CursorCase c = GetParam();
    const QByteArray d = fileOf(QStringLiteral("cursors/%1.cur").arg(QLatin1String(c.name)));
    // 6 bytes of directory header and 16 for one entry make 22; the 40 are the bitmap header of
    // the image.
    ASSERT_GE(d.size(), 22 + 40);
    EXPECT_EQ(le(d, 2, 2), 2u) << "cursor file";
    EXPECT_EQ(le(d, 4, 2), 1u) << "one image";
    EXPECT_EQ(quint8(d[6]), 32);
    EXPECT_EQ(quint8(d[7]), 32);
    // In a cursor's directory entry these two fields hold the hotspot; in an icon's, the second
    // one holds the bits per pixel, as the MainIcon test reads it.
    EXPECT_EQ(QPoint(int(le(d, 10, 2)), int(le(d, 12, 2))), c.hotspot);
    // The entry's last field is the offset of the image from the start of the file; the bit count
    // is 14 bytes into the bitmap header found there.
    const int dib = int(le(d, 18, 4));
    EXPECT_EQ(le(d, dib + 14, 2), 8u) << "256 colours";

    const QCursor cursor = quorvex::res::cursor(QString::fromLatin1(c.name));
    EXPECT_EQ(cursor.hotSpot(), c.hotspot);
    const QImage img = cursor.pixmap().toImage();
    ASSERT_EQ(img.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(img.pixel(c.hotspot)), 255) << "the tip is drawn at the hotspot";
    // Both hotspots are in row 1, so there is a row 0 above them to look at.
    EXPECT_EQ(qAlpha(img.pixel(c.hotspot - QPoint(0, 1))), 0) << "and nothing above it";
}

// The 2x cursor is 64 x 64 with its hotspot twice as far; at 1.5 it is made from that at
// 48 x 48, the hotspot scaled with it; at 1 it is the 32 x 32 cursor.
TEST_P(Cursors, HaveA2xVariantWithTheHotspotScaled)
{
    const CursorCase c = GetParam();
    const QByteArray d = fileOf(QStringLiteral("cursors/%1@2x.cur").arg(QLatin1String(c.name)));
    ASSERT_GE(d.size(), 22 + 40);
    EXPECT_EQ(quint8(d[6]), 64);
    EXPECT_EQ(quint8(d[7]), 64);
    EXPECT_EQ(QPoint(int(le(d, 10, 2)), int(le(d, 12, 2))), c.hotspot * 2);

    struct At {
        qreal ratio;
        int size;
        QPoint hotspot;
    };
    // toPoint() rounds to the nearest whole pixel. At 1.5 the hand's (12, 1) becomes (18, 1.5) and
    // so (18, 2), and kurs's (5, 1) becomes (7.5, 1.5) and so (8, 2).
    for (const At at : {At{2, 64, c.hotspot * 2}, At{1.5, 48, (QPointF(c.hotspot) * 1.5).toPoint()},
                        At{1, 32, c.hotspot}}) {
        const QCursor cursor = quorvex::res::cursor(QString::fromLatin1(c.name), at.ratio);
        const QImage img = cursor.pixmap().toImage();
        EXPECT_EQ(img.size(), QSize(at.size, at.size)) << "ratio " << at.ratio;
        EXPECT_EQ(cursor.hotSpot(), at.hotspot) << "ratio " << at.ratio;
        ASSERT_FALSE(img.isNull());
        // More than half opaque is enough, as scaling to 48 x 48 can blend the tip with the
        // transparent pixels around it.
        EXPECT_GT(qAlpha(img.pixel(at.hotspot)), 128) << "the tip at ratio " << at.ratio;
    }
}

INSTANTIATE_TEST_SUITE_P(All, Cursors,
                         ::testing::Values(CursorCase{"hand", {12, 1}}, CursorCase{"kurs", {5, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program reads its icon and cursor files itself: into the very images the toolkit's icon
// reader makes of them, every image of every file; a damaged file gives none.
TEST(IconFiles, ReadAsTheToolkitReadsThem)
{
    const QString files[] = {
        QStringLiteral("icons/mainicon.ico"), QStringLiteral("cursors/hand.cur"),
        QStringLiteral("cursors/hand@2x.cur"), QStringLiteral("cursors/kurs.cur"),
        QStringLiteral("cursors/kurs@2x.cur")};
    for (const QString& file : files) {
        const QByteArray data = fileOf(file);
        const QList<QImage> ours = quorvex::res::iconImages(data);
        QBuffer stored;
        stored.setData(data);
        stored.open(QIODevice::ReadOnly);
        // The buffer has no file name to go by, so the format is named.
        QImageReader reader(&stored, file.endsWith(u".cur") ? "cur" : "ico");
        QList<QImage> expected;
        // Collects the images in file order until there is no next one; the icon holds four, a
        // cursor file one.
        for (QImage image; reader.read(&image);) {
            expected.append(image);
            if (!reader.jumpToNextImage())
                break;
        }
        // Stops the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(ours.size(), expected.size()) << file.toStdString();
        for (qsizetype i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i].format(), expected[i].format()) << file.toStdString() << " " << i;
            EXPECT_TRUE(ours[i] == expected[i]) << file.toStdString() << ": image " << i;
        }
        // Cut short anywhere in an image, the file gives nothing (and the reader has the say).
        for (const qsizetype cut : {qsizetype(5), qsizetype(40), data.size() / 2, data.size() - 1})
            EXPECT_TRUE(quorvex::res::iconImages(QByteArrayView(data).first(cut)).isEmpty())
                << file.toStdString() << " cut at " << cut;
        // So does a bitmap claiming more colours than 8 bits can name (the last entry is one).
        for (const quint32 colours : {257u, 0xffffffffu}) {
            QByteArray damaged = data;
            // Start of the last directory entry: 6 + 3 * 16 = 54 in the icon with its four images,
            // 6 in a cursor file with one. The icon's first image is a PNG and has no bitmap
            // header to damage.
            const int last = 6 + (int(le(data, 4, 2)) - 1) * 16;
            const int dib = int(le(data, last + 12, 4));
            // Overwrites the header's count of colours used, 32 bytes in, lowest byte first: 257
            // is written as 1, 1, 0, 0.
            for (int i = 0; i < 4; ++i)
                damaged[dib + 32 + i] = char((colours >> (8 * i)) & 0xff);
            EXPECT_TRUE(quorvex::res::iconImages(damaged).isEmpty())
                << file.toStdString() << " with " << colours << " colours";
        }
    }
}

TEST(MainIcon, HoldsA256PngAnd8BitImagesOf48_32_16)
{
    const QByteArray d = fileOf(QStringLiteral("icons/mainicon.ico"));
    ASSERT_GE(d.size(), 6 + 4 * 16);
    EXPECT_EQ(le(d, 2, 2), 1u) << "icon file";
    ASSERT_EQ(le(d, 4, 2), 4u);
    struct Entry {
        int size, bits;
        bool png;
    };
    const Entry expected[] = {{256, 32, true}, {48, 8, false}, {32, 8, false}, {16, 8, false}};
    for (int i = 0; i < 4; ++i) {
        const int at = 6 + i * 16;
        // The size is stored in one byte, which cannot hold 256, so 0 stands for it.
        const int size = quint8(d[at]) == 0 ? 256 : quint8(d[at]);
        const int offset = int(le(d, at + 12, 4));
        EXPECT_EQ(size, expected[i].size) << i;
        EXPECT_EQ(int(le(d, at + 6, 2)), expected[i].bits) << i;
        // The length of 8 is passed along so that exactly the PNG signature's bytes are compared.
        EXPECT_EQ(d.mid(offset, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8), expected[i].png) << i;
        // A PNG is stored as a complete file of its own, without a bitmap header, so the depth at
        // offset + 14 is there to read just for the others.
        if (!expected[i].png) {
            EXPECT_EQ(int(le(d, offset + 14, 2)), 8) << i;
        }
    }
    // Asks that the icon offers these four sizes; further ones would not fail the test.
    const QList<QSize> sizes = quorvex::res::mainIcon().availableSizes();
    for (int s : {256, 48, 32, 16})
        EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
    const QImage big = quorvex::res::mainIcon().pixmap(256).toImage();
    EXPECT_TRUE(big.hasAlphaChannel());
    EXPECT_EQ(qAlpha(big.pixel(0, 0)), 255) << "the frame reaches the corner";
}

}  // namespace
