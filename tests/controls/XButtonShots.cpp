// Writes PNGs of the program's buttons in each look, enlarged 4 times, for looking at them:
// xbutton_shots DIR
#include <QDir>
#include <QPainter>
#include <QTest>

#include "ButtonTesting.h"

using namespace button_testing;

namespace {

// Every look, four times enlarged, one row per button, for sheet.png.
std::vector<std::vector<QImage>> sheet;

// The PNG gets the look at its real size; the sheet gets the copy enlarged without smoothing, so
// one pixel becomes a 4 x 4 block. The sheet must already have a row, because back() on an empty
// vector is undefined.
void save(const QDir& dir, const QString& name, TXButton* b)
{
    const QImage img = look(b);
    img.save(dir.filePath(name + QStringLiteral(".png")));
    sheet.back().push_back(img.scaled(img.size() * 4));
}

void saveSheet(const QDir& dir)
{
    constexpr int gap = 8;
    int w = 0;
    int h = gap;
    // The first pass measures, since the image needs its size before anything is drawn. A row of
    // six looks 300 wide takes 8 + 6 * 308 = 1856 pixels. The second pass must step by the same
    // gaps.
    for (const auto& row : sheet) {
        int rw = gap;
        int rh = 0;
        for (const QImage& img : row) {
            rw += img.width() + gap;
            rh = std::max(rh, img.height());
        }
        w = std::max(w, rw);
        h += rh + gap;
    }
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(qRgb(222, 198, 27));
    QPainter p(&out);
    int y = gap;
    for (const auto& row : sheet) {
        int x = gap;
        int rh = 0;
        for (const QImage& img : row) {
            p.drawImage(x, y, img);
            x += img.width() + gap;
            rh = std::max(rh, img.height());
        }
        y += rh + gap;
    }
    // Painting has to end before the image is saved.
    p.end();
    out.save(dir.filePath(QStringLiteral("sheet.png")));
}

// Saves NAME_rest, _hover, _pressed, _held_outside, _focus_frame and _disabled.
void shoot(const QDir& dir, const QString& name, const TXButtonProps& p)
{
    // Opens the row that the save() calls below append to.
    sheet.emplace_back();
    Screen screen;
    TXButton* b = screen.add(p);
    screen.show();
    const QPoint mid(b->width() / 2, b->height() / 2);
    save(dir, name + QStringLiteral("_rest"), b);
    QTest::mouseMove(b, mid);
    save(dir, name + QStringLiteral("_hover"), b);
    QTest::mousePress(b, Qt::LeftButton, {}, mid);
    save(dir, name + QStringLiteral("_pressed"), b);
    // The button is still held while the pointer goes 20 pixels past its right edge.
    QTest::mouseMove(b, QPoint(b->width() + 20, mid.y()));
    save(dir, name + QStringLiteral("_held_outside"), b);
    // Released outside, so the pointer is no longer over the button when the focus frame is shot.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(b->width() + 20, mid.y()));
    b->setFFRect(true);
    b->setFocus();
    save(dir, name + QStringLiteral("_focus_frame"), b);
    // Disabling comes last, since the looks before it need a button that reacts to mouse and
    // focus.
    b->setEnabled(false);
    save(dir, name + QStringLiteral("_disabled"), b);
}

}  // namespace

int main(int argc, char** argv)
{
    app();
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QDir().mkpath(dir.path());

    TXButtonProps ja = jaProps();
    shoot(dir, QStringLiteral("ja"), ja);

    TXButtonProps start = jaProps();
    start.Caption = QStringLiteral("&Start");
    start.Bounds = QRect(10, 10, 75, 25);
    // The same colour as the sheet's background, so the corner squares blend into it.
    start.Color = QColor(222, 198, 27);
    for (TXShading s : {xbtnBlue, xbtnRed, xbtnGray, xbtnGreen}) {
        start.Shading = s;
        shoot(dir, QStringLiteral("start_shading%1").arg(int(s)), start);
    }

    // Copied after the loop, so it carries the last shading, green, until the next line replaces
    // it.
    TXButtonProps up = start;
    up.Shading = xbtnOrange;
    up.Kind = xbtnVertical;
    up.Bounds = QRect(10, 10, 25, 75);
    up.DefaultFrames = true;
    shoot(dir, QStringLiteral("vertical"), up);
    // The sheet is complete only after the last shoot(), with one row per call.
    saveSheet(dir);
    return 0;
}
