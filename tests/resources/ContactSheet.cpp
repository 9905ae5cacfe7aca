// Writes a contact sheet of every picture, cursor and icon image as the program shows them:
// each one over the board colour, the window colour and the sand parchment surface, small
// ones enlarged, plus both textures tiled 3 x 3. Usage: quorvex_contact_sheet OUT.png

#include <QGuiApplication>
#include <QPainter>

#include <cstdio>

#include "Catalogue.h"

namespace {

// Goes by the longer side, so a 22 x 22 peg is drawn three times as large, the 85 x 123 picture
// twice, and a 237 x 49 one at its own size.
int scaleFor(const QImage& img)
{
    const int side = std::max(img.width(), img.height());
    return side <= 45 ? 3 : side <= 140 ? 2 : 1;
}

// A cursor that fills the page left to right, then down. `x` and `y` are the next free corner and
// `rowHeight` the tallest tile in the current row. main() fills the fields by position, so their
// order matters, and the painter is only referenced and must outlive this.
struct Sheet {
    QPainter& p;
    QBrush sand;
    int x = 10, y = 10, rowHeight = 0, width;

    // With `oneGround` the picture appears on sand alone; a `scale` of 0 leaves the choice to
    // scaleFor().
    void place(const QString& label, const QImage& img, bool oneGround = false, int scale = 0)
    {
        const int s = scale ? scale : scaleFor(img);
        const int w = img.width() * s, h = img.height() * s;
        const int cell = w + 12;
        const int grounds = oneGround ? 1 : 3;
        // At least 90 wide to leave room for the label. A 22 x 22 peg at scale 3 has cells of 66 +
        // 12 = 78, so its three grounds take 234.
        const int tileW = std::max(cell * grounds, 90);
        // Wrapping is decided before anything is drawn, so a tile is never split between rows.
        if (x + tileW > width) {
            x = 10;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        p.setPen(Qt::black);
        p.drawText(x, y + 12, label);
        for (int g = 0; g < grounds; ++g) {
            const QRect area(x + g * cell, y + 16, w + 12, h + 12);
            if (oneGround || g == 2)
                p.fillRect(area, sand);
            else
                p.fillRect(area, QColor::fromRgb(g == 0 ? catalogue::kBoard : catalogue::kWindow));
            p.drawImage(QRect(area.x() + 6, area.y() + 6, w, h), img);
        }
        x += tileW + 14;
        // The label strip takes 16 and the ground h + 12, which leaves 2 spare.
        rowHeight = std::max(rowHeight, h + 30);
    }
};

QImage tiled(const QImage& tile)
{
    QImage out(tile.width() * 3, tile.height() * 3, QImage::Format_RGB32);
    QPainter p(&out);
    p.fillRect(out.rect(), QBrush(tile));
    return out;
}

// A piece of the board as the game paints it: the closed lid over the code row, a played row
// with its dots, a won row with its glow rings and golden frame.
QImage boardScene()
{
    using quorvex::res::bitmap;
    using quorvex::res::formPicture;
    using quorvex::res::keyed;
    QImage board(340, 200, QImage::Format_RGB32);
    QPainter p(&board);
    // A new QImage has undefined contents; this covers every pixel.
    p.fillRect(board.rect(), QBrush(bitmap(u"hig")));
    p.setBrush(QColor::fromRgb(catalogue::kBoard));
    p.setPen(QPen(Qt::black, 2));
    p.drawRoundedRect(QRect(5, 5, 290, 190), 25, 25);
    const char* pegs[] = {"rot", "aqua", "blau", "gelb", "gruen", "lila", "grau", "braun"};
    for (int row = 0; row < 3; ++row) {
        const int x = 30, y = 20 + row * 55;
        for (int k = 0; k < 4; ++k) {
            p.drawImage(x + 42 * k, y, bitmap(u"gr"));
            // Row 0 keeps its holes empty as the lid goes over it. Rows 1 and 2 take four colours
            // each: row 2, k = 1 gives index 5, "lila".
            if (row > 0)
                p.drawImage(
                    x + 42 * k + 3, y + 1,
                    keyed(formPicture(u"Form1", QString::fromLatin1(pegs[k + 4 * (row - 1)]))));
        }
        // Two by two: k % 2 picks the column and k / 2 the line.
        for (int k = 0; k < 4; ++k)
            p.drawImage(x + 178 + 20 * (k % 2), y - 7 + 20 * (k / 2), bitmap(u"kl"));
        if (row > 0)
            for (int k = 0; k < 4; ++k)
                p.drawImage(x + 180 + 20 * (k % 2), y - 6 + 20 * (k / 2),
                            keyed(bitmap(k < 2 ? u"sw" : u"ws")));
        p.drawImage(x - 10, y - 13, keyed(bitmap(u"ra")));
    }
    const int wonY = 20 + 2 * 55;
    for (int k = 0; k < 4; ++k)
        p.drawImage(30 - 6 + 42 * k, wonY - 5, keyed(formPicture(u"Form1", u"leucht1")));
    // Same position and size as the "ra" frame drawn in the loop, so it lands exactly over it.
    p.drawImage(20, wonY - 13, keyed(formPicture(u"Form1", u"schluss")));
    p.drawImage(20, 20 - 15, keyed(formPicture(u"Form1", u"deckel")));
    p.drawImage(300, 60, keyed(formPicture(u"Form1", u"smil")));
    return board;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Must come before the QGuiApplication, which picks its platform when constructed. A value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Counted after the application is constructed, since Qt removes the options it recognises
    // from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    // The height is an upper limit; unused space is cut off before saving.
    QImage sheet(1900, 2200, QImage::Format_RGB32);
    sheet.fill(QColor(235, 235, 235));
    QPainter p(&sheet);
    Sheet s{p, QBrush(quorvex::res::bitmap(u"hig")), 10, 10, 0, sheet.width()};

    for (const catalogue::Picture& pic : catalogue::pictures()) {
        // Textures are shown tiled at the end instead.
        if (pic.drawn == catalogue::Drawn::Pattern)
            continue;
        const QString label = QString::fromLatin1(pic.form ? pic.form : "bitmap") +
                              QLatin1Char(' ') + QString::fromLatin1(pic.name);
        s.place(label, catalogue::shown(pic), pic.drawn == catalogue::Drawn::Opaque);
    }
    for (const char* name : {"hand", "kurs"}) {
        const QCursor c = quorvex::res::cursor(QString::fromLatin1(name));
        s.place(QStringLiteral("cursor %1").arg(QLatin1String(name)), c.pixmap().toImage());
    }
    const QIcon icon = quorvex::res::mainIcon();
    for (const QSize& size : icon.availableSizes())
        s.place(QStringLiteral("icon %1").arg(size.width()), icon.pixmap(size).toImage());
    s.place(QStringLiteral("board"), boardScene(), true, 2);
    s.place(QStringLiteral("hig 3x3"), tiled(quorvex::res::bitmap(u"hig")), true);
    s.place(QStringLiteral("hign 3x3"), tiled(quorvex::res::bitmap(u"hign")), true);
    p.end();
    // Capped at the sheet's height, as copy() would pad anything beyond the image.
    const int used = std::min(sheet.height(), s.y + s.rowHeight + 10);
    if (!sheet.copy(0, 0, sheet.width(), used).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
