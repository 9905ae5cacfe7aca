// How the pictures look where the windows put them: transparency, frames, colours that must
// tell apart, textures that tile.

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QPainter>

#include <array>
#include <cmath>
#include <queue>

#include "Catalogue.h"
#include "platform/Resources.h"

namespace {

using quorvex::res::bitmap;
using quorvex::res::formPicture;
using quorvex::res::keyed;

// The result is RGB32 and so has no transparency left: clear pixels of the picture show the
// ground, opaque ones replace it. The conversion makes a separate image, so the caller's ground
// stays as it was.
QImage over(const QImage& ground, const QImage& picture, QPoint at = {0, 0})
{
    QImage out = ground.convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    p.drawImage(at, picture);
    return out;
}

QImage filled(QSize size, QRgb colour)
{
    // A new QImage of a given size holds undefined pixels until it is filled.
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// The brush repeats the texture from the top-left corner, so a size larger than the tile is
// covered too.
QImage surface(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QBrush(bitmap(u"hig")));
    return img;
}

// The weights add up to 1, so a grey of value v gives v again and results stay within 0 to 255.
// Pure green (0, 255, 0) gives 0.587 * 255 = 149.7.
double luma(QRgb c)
{
    return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
}

// Mean lightness of the pixels a keyed picture shows.
double shownLuma(const QImage& keyedImage)
{
    // Pixels of alpha 255 alone enter the mean. A picture with none of them gives 0 instead of a
    // division by zero.
    double sum = 0;
    int n = 0;
    for (int y = 0; y < keyedImage.height(); ++y)
        for (int x = 0; x < keyedImage.width(); ++x)
            if (qAlpha(keyedImage.pixel(x, y)) == 255) {
                sum += luma(keyedImage.pixel(x, y));
                ++n;
            }
    return n ? sum / n : 0;
}

TEST(Lookup, IgnoresCase)
{
    for (const char* name : {"beg", "Beg", "BEG"})
        EXPECT_EQ(quorvex::res::wave(QString::fromLatin1(name)), quorvex::res::wave(u"beg"));
    // Two empty results would also compare equal, so each kind of lookup compared above and below
    // is also checked to find something.
    EXPECT_FALSE(quorvex::res::wave(u"beg").isEmpty());
    EXPECT_EQ(bitmap(u"GR"), bitmap(u"gr"));
    EXPECT_FALSE(bitmap(u"Gr").isNull());
    EXPECT_EQ(formPicture(u"FORM1", u"SMIL"), formPicture(u"Form1", u"smil"));
    EXPECT_FALSE(formPicture(u"form2", u"IMAGE1").isNull());
    EXPECT_EQ(quorvex::res::cursor(u"HAND").hotSpot(), QPoint(12, 1));
}

TEST(Lookup, MissingNamesGiveEmptyValues)
{
    EXPECT_TRUE(bitmap(u"nothere").isNull());
    EXPECT_TRUE(quorvex::res::wave(u"nothere").isEmpty());
    EXPECT_TRUE(formPicture(u"Form9", u"smil").isNull());
}

// The row frame and the two end frames share one line; everything off the line is their key.
TEST(RowFrames, ShareTheLineTwoPixelsInFromTheSides)
{
    // Just the masks are compared here, shown against not shown, since the frames differ in
    // colour. The colours are read from the unkeyed pictures further down.
    const QImage ra = keyed(bitmap(u"ra"));
    for (const QImage& other :
         {keyed(formPicture(u"Form1", u"schluss")), keyed(formPicture(u"Form1", u"schlussf"))})
        for (int y = 0; y < 49; ++y)
            for (int x = 0; x < 237; ++x)
                ASSERT_EQ(qAlpha(ra.pixel(x, y)) > 0, qAlpha(other.pixel(x, y)) > 0)
                    << x << "," << y;
    // Across the middle: key, key, line, line, key ... key, line, line, key, key.
    const int mid = 24;
    // The picture is 237 wide, so x mirrors to 236 - x: the line at 2 and 3 on the left returns at
    // 234 and 233 on the right.
    for (int x : {0, 1, 4, 118, 232, 235, 236})
        EXPECT_EQ(qAlpha(ra.pixel(x, mid)), 0) << x;
    for (int x : {2, 3, 233, 234})
        EXPECT_EQ(qAlpha(ra.pixel(x, mid)), 255) << x;
    // The unkeyed bitmap is read here, so these are the stored colours, whatever keying does to
    // them.
    const QImage raw = bitmap(u"ra");
    EXPECT_EQ(raw.pixel(2, mid), 0xff724c39u) << "dark on the left";
    EXPECT_EQ(raw.pixel(118, 0), 0xff724c39u) << "dark along the top";
    EXPECT_EQ(raw.pixel(234, mid), 0xffc4957cu) << "light on the right";
    EXPECT_EQ(raw.pixel(118, 48), 0xffc4957cu) << "light along the bottom";
    EXPECT_EQ(formPicture(u"Form1", u"schluss").pixel(118, 1), 0xfffac849u);
    EXPECT_EQ(formPicture(u"Form1", u"schlussf").pixel(118, 1), 0xfffa6969u);
}

TEST(RowFrames, DrawnOverTheBoardLeaveTheHolesVisible)
{
    // A code row as the board has it: four holes inside the frame.
    QImage board = filled({237, 49}, catalogue::kBoard);
    {
        // The inner block ends the painter before the board is read and copied below.
        QPainter p(&board);
        // The left edges fall at x = 10, 52, 94 and 136.
        for (int k = 0; k < 4; ++k)
            p.drawImage(10 + 42 * k, 12, bitmap(u"gr"));
    }
    const QImage framed = over(board, keyed(bitmap(u"ra")));
    int changed = 0;
    for (int y = 0; y < 49; ++y)
        for (int x = 0; x < 237; ++x)
            if (framed.pixel(x, y) != board.pixel(x, y)) {
                // A pixel counts as changed when its colour differs from the bare board; a line
                // pixel that happened to match the board would not count.
                ++changed;
                // The frame may touch 8 columns at each side (0 to 7 and 229 to 236) and 4 rows at
                // top and bottom (0 to 3 and 45 to 48).
                EXPECT_TRUE(x < 8 || x > 228 || y < 4 || y > 44)
                    << "inside changed at " << x << "," << y;
            }
    // At least 565 pixels must change. Without this lower bound a frame that draws nothing would
    // pass the loop above.
    EXPECT_GT(changed, 2 * (237 + 45));
}

TEST(Emblem, OnTheMaroonStripShowsBallAndFrameButNoWhiteSquare)
{
    // White is passed as the key because the automatic key of this picture is the green of its
    // frame, which would clear the frame and leave the white square standing.
    const QImage strip =
        over(filled({32, 32}, catalogue::kMaroon), keyed(formPicture(u"Form1", u"sm"), 0xffffffff));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb c = strip.pixel(x, y);
            // The limit of 235 also catches near-white pixels, such as a pale fringe left around
            // the ball by an exact key.
            ASSERT_FALSE(qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235) << x << "," << y;
        }
    EXPECT_EQ(strip.pixel(0, 31), 0xff58c44eu) << "frame";
    // This pixel is white ground in the picture, so finding maroon shows that the key was cleared
    // here.
    EXPECT_EQ(strip.pixel(3, 16), catalogue::kMaroon) << "between frame and ball";
    const QRgb centre = strip.pixel(16, 17);
    EXPECT_GT(qGreen(centre), qRed(centre) + 40) << "green ball";
}

TEST(OptionMarks, OverTheWindowSurfaceShowNoYellow)
{
    for (const char* name : {"oben", "unten"}) {
        // The marks are drawn over the textured surface, not a flat colour, because that is the
        // ground a leftover of the key would stand out from.
        const QImage ground = surface({23, 23});
        const QImage shown = over(ground, keyed(bitmap(QString::fromLatin1(name))));
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 23; ++x) {
                const QRgb c = shown.pixel(x, y);
                // Strong red and green with little blue is yellow: (255, 255, 0) is caught, a
                // cream such as (241, 234, 209) is not.
                const bool yellowish = qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 90;
                ASSERT_FALSE(yellowish) << name << " " << x << "," << y;
            }
    }
    // "unten" differs from "oben" by its black centre.
    EXPECT_LT(luma(bitmap(u"unten").pixel(11, 11)), 60);
    EXPECT_GT(luma(bitmap(u"oben").pixel(11, 11)), 180);
}

// Key-coloured pixels must not appear inside the artwork: every one is reached from the edge
// (or, for the frames and rings, from their transparent middle) through key pixels.
TEST(Transparency, NoKeyColouredIslandsInsideTheArtwork)
{
    for (const catalogue::Picture& pic : catalogue::pictures()) {
        // Pictures drawn in another way have no key to clear, so key-coloured pixels in them do no
        // harm.
        if (pic.drawn != catalogue::Drawn::AutoKey && pic.drawn != catalogue::Drawn::WhiteKey)
            continue;
        const QImage img = catalogue::load(pic);
        const int w = img.width(), h = img.height();
        // One flag per pixel, row by row: in a picture 32 wide, pixel (3, 2) has index 2 * 32 + 3
        // = 67.
        std::vector<char> seen(size_t(w * h), 0);
        std::queue<QPoint> todo;
        const auto push = [&](int x, int y) {
            // The bounds are tested first, so the index into the flags is formed for pixels inside
            // the picture alone. The fill below relies on this when it steps over an edge.
            if (x < 0 || y < 0 || x >= w || y >= h || seen[size_t(y * w + x)])
                return;
            // Alpha is forced to 255 before the comparison, so a pixel matches by its colour even
            // if its alpha has been cleared. The key must carry alpha 255 for this to work.
            if ((img.pixel(x, y) | 0xff000000u) != pic.key)
                return;
            // Marking on entry, not on removal, puts a pixel in the queue at most once, and so the
            // fill ends.
            seen[size_t(y * w + x)] = 1;
            todo.push({x, y});
        };
        // Seeds: the outer three pixel rings (the emblem's key lies inside its frame).
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (std::min({x, y, w - 1 - x, h - 1 - y}) < 3)
                    push(x, y);
        // The centre starts a second fill for frames and rings. Where the centre is artwork,
        // push() turns it away and nothing happens.
        push(w / 2, h / 2);
        // The fill spreads to four neighbours. Key pixels that touch the reached area at a corner
        // alone stay unreached and count as islands.
        while (!todo.empty()) {
            const QPoint p = todo.front();
            todo.pop();
            push(p.x() + 1, p.y());
            push(p.x() - 1, p.y());
            push(p.x(), p.y() + 1);
            push(p.x(), p.y() - 1);
        }
        // Counts pixels, not connected patches: one hole of 2 x 2 pixels gives 4.
        int islands = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((img.pixel(x, y) | 0xff000000u) == pic.key && !seen[size_t(y * w + x)])
                    ++islands;
        EXPECT_EQ(islands, 0) << pic.name;
    }
}

TEST(Pegs, DifferInLightnessAndTheDotsInGrey)
{
    const std::array<const char*, 8> pegs{"rot",   "aqua", "blau", "gelb",
                                          "gruen", "lila", "grau", "braun"};
    std::vector<double> light;
    for (const char* name : pegs)
        light.push_back(shownLuma(keyed(formPicture(u"Form1", QString::fromLatin1(name)))));
    // Starting j at i + 1 compares each pair once, 28 pairs for the 8 pegs. Means of 100 and 110
    // would fail, 100 and 113 pass.
    for (size_t i = 0; i < light.size(); ++i)
        for (size_t j = i + 1; j < light.size(); ++j)
            EXPECT_GT(std::abs(light[i] - light[j]), 12.0) << pegs[i] << " / " << pegs[j];

    const double green = shownLuma(keyed(bitmap(u"sw")));
    const double yellow = shownLuma(keyed(bitmap(u"ws")));
    EXPECT_GT(yellow - green, 60.0);
}

// A tile repeated shows no seam: the step across the tile edge is no larger than the usual
// step between neighbouring pixels inside it.
TEST(Textures, TileWithoutASeam)
{
    for (const char* name : {"hig", "hign"}) {
        const QImage t = bitmap(QString::fromLatin1(name)).convertToFormat(QImage::Format_RGB32);
        // The width serves for both directions, so the tile has to be square.
        const int n = t.width();
        const auto diff = [](QRgb a, QRgb b) { return std::abs(luma(a) - luma(b)); };
        double inside = 0, seamX = 0, seamY = 0;
        for (int i = 0; i < n; ++i) {
            // Adds the steps along row i and along column i in one pass. The last pixel has no
            // neighbour inside the tile, which leaves n - 1 steps per line.
            for (int j = 0; j + 1 < n; ++j)
                inside +=
                    diff(t.pixel(j, i), t.pixel(j + 1, i)) + diff(t.pixel(i, j), t.pixel(i, j + 1));
            // The last column is compared with the first because they become neighbours when the
            // tile repeats; the next line does the same for the rows.
            seamX += diff(t.pixel(n - 1, i), t.pixel(0, i));
            seamY += diff(t.pixel(i, n - 1), t.pixel(i, 0));
        }
        // There are n lines of n - 1 steps in two directions. For n = 64 that is 2 * 64 * 63 =
        // 8064 steps.
        inside /= 2.0 * n * (n - 1);
        // With a mean inner step of 2.0 the seam may reach 3.5. The added 0.5 leaves room for
        // rounding in a nearly flat tile, where the factor alone would allow almost nothing.
        EXPECT_LT(seamX / n, inside * 1.5 + 0.5) << name;
        EXPECT_LT(seamY / n, inside * 1.5 + 0.5) << name;
    }
}

TEST(RulesPicture, CreamInsideADarkRedBorderWithDarkRedText)
{
    // The border is two pixels wide: (1, 1) still belongs to it and (2, 2) is cream. At the far
    // corner (427, 274) is border and (425, 272) cream.
    const QImage img = formPicture(u"Form1", u"Image1");
    for (QPoint at :
         {QPoint(0, 0), QPoint(1, 1), QPoint(427, 274), QPoint(426, 100), QPoint(200, 273)})
        EXPECT_EQ(img.pixel(at), 0xff800000u) << at.x() << "," << at.y();
    EXPECT_EQ(img.pixel(2, 2), 0xfff1ead1u);
    EXPECT_EQ(img.pixel(425, 272), 0xfff1ead1u);
    int ink = 0;
    // The area starts two pixels inside the border, so border pixels cannot count as text. Only
    // the exact colour counts; softened edges of letters do not.
    for (int y = 4; y < 271; ++y)
        for (int x = 4; x < 424; ++x)
            ink += img.pixel(x, y) == 0xff800000u;
    EXPECT_GT(ink, 2000) << "text in the border colour";
}

TEST(Fonts, EmbeddedFilesAreTheLiberationFamilies)
{
    const struct {
        const char* file;
        const char* family;
    } fonts[] = {{"liberationsans-regular", "Liberation Sans"},
                 {"liberationsans-bold", "Liberation Sans"},
                 {"liberationsansnarrow-regular", "Liberation Sans Narrow"},
                 {"liberationsansnarrow-bold", "Liberation Sans Narrow"}};
    for (const auto& f : fonts) {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(f.file)));
        // Qt returns -1 for a font it cannot load, and the family query below needs a valid id.
        ASSERT_GE(id, 0) << f.file;
        EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{QLatin1String(f.family)});
    }
    quorvex::res::registerFonts();
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Liberation Sans Narrow")));
}

}  // namespace
