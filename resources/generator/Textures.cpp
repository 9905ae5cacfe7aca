// The two tileable textures: sand parchment for the main window, orange-brown grain for the
// abort dialog. Every term repeats with the tile size, so tiles meet without a seam.

#include <QPainterPath>

#include <cmath>
#include <vector>

#include "Artwork.h"
#include "Formats.h"
#include "Paint.h"

namespace resgen {

namespace {

constexpr int kTile = 100;

// A small linear congruential generator: the same numbers on every machine.
class Random {
public:
    explicit Random(quint32 seed) : state_(seed) {}
    double next()  // 0..1
    {
        state_ = state_ * 1664525u + 1013904223u;
        return double(state_ >> 8) / double(1u << 24);
    }

private:
    quint32 state_;
};

// Value noise on a lattice of `cellsX` x `cellsY` cells over the tile, wrapping at its edges.
class TileNoise {
public:
    TileNoise(int cellsX, int cellsY, Random& random) : cx_(cellsX), cy_(cellsY)
    {
        for (int i = 0; i < cx_ * cy_; ++i)
            values_.push_back(random.next() * 2 - 1);
    }
    double at(double x, double y) const
    {
        const double gx = x / kTile * cx_, gy = y / kTile * cy_;
        const int ix = int(std::floor(gx)), iy = int(std::floor(gy));
        const double fx = smooth(gx - ix), fy = smooth(gy - iy);
        const double a = value(ix, iy), b = value(ix + 1, iy);
        const double c = value(ix, iy + 1), d = value(ix + 1, iy + 1);
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
    }

private:
    static double smooth(double t) { return t * t * (3 - 2 * t); }
    double value(int x, int y) const
    {
        return values_[size_t(((y % cy_ + cy_) % cy_) * cx_ + (x % cx_ + cx_) % cx_)];
    }
    int cx_, cy_;
    std::vector<double> values_;
};

// Draws `path` nine times, shifted by whole tiles, so that strokes crossing an edge continue
// on the opposite side.
void drawWrapped(QPainter& p, const QPainterPath& path)
{
    for (int dy = -kTile; dy <= kTile; dy += kTile)
        for (int dx = -kTile; dx <= kTile; dx += kTile)
            p.drawPath(path.translated(dx, dy));
}

}  // namespace

QImage parchmentTile()
{
    Random random(0x51a7d);
    const std::vector<std::pair<TileNoise, double>> octaves = [&] {
        std::vector<std::pair<TileNoise, double>> o;
        o.emplace_back(TileNoise(4, 4, random), 0.45);
        o.emplace_back(TileNoise(10, 10, random), 0.25);
        o.emplace_back(TileNoise(25, 25, random), 0.16);
        o.emplace_back(TileNoise(50, 50, random), 0.10);
        return o;
    }();
    // The specks of the 1x tile come first from the one sequence, so the fibres after them
    // are the same at every scale; a finer scale takes its finer specks from a second one.
    std::vector<double> specks;
    for (int i = 0; i < kTile * kTile; ++i)
        specks.push_back(random.next() * 0.12 - 0.06);
    Random fine(0x5eed);
    QImage img = picture(kTile, kTile, QImage::Format_ARGB32_Premultiplied);
    const double s = scale();
    const QColor pale(0xf2, 0xe4, 0xc0), deep(0xd6, 0xbe, 0x88);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            double n = 0;
            for (const auto& [noise, amp] : octaves)
                n += noise.at((x + 0.5) / s, (y + 0.5) / s) * amp;
            const double speck =
                scale() == 1 ? specks[size_t(y * kTile + x)] : fine.next() * 0.12 - 0.06;
            img.setPixel(x, y, mix(pale, deep, 0.5 + n * 0.9 + speck).rgb());
        }

    // Faint fibres of the paper.
    QPainter p(&img);
    smooth(p);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 14; ++i) {
        // One draw per statement: the order of the draws must not be left to the compiler.
        const double ay = random.next() * kTile;
        const double ax = random.next() * kTile;
        const QPointF a(ax, ay);
        const double angle = random.next() * 6.283;
        const double len = 8 + random.next() * 14;
        const QPointF dir(std::cos(angle) * len, std::sin(angle) * len);
        const QPointF bend(-dir.y() * 0.2 * (random.next() - 0.5), dir.x() * 0.2);
        QPainterPath fibre(a);
        fibre.quadTo(a + dir / 2 + bend, a + dir);
        const bool darkFibre = random.next() < 0.6;
        p.setPen(QPen(darkFibre ? QColor(0xa8, 0x8c, 0x58, 60) : QColor(255, 250, 235, 90), 0.8));
        drawWrapped(p, fibre);
    }
    p.end();
    QImage tile = quantize(img, 34);
    tile.setDevicePixelRatio(s);
    return tile;
}

QImage grainTile()
{
    Random random(0x9a17);
    const TileNoise broad(4, 2, random), streaks(5, 50, random), fine(20, 100, random);
    QImage img = picture(kTile, kTile, QImage::Format_RGB32);
    const double s = scale();
    const QColor light(0xd8, 0x88, 0x38), dark(0x98, 0x50, 0x14);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const double u = (x + 0.5) / s, v = (y + 0.5) / s;
            const double n = broad.at(u, v) * 0.35 + streaks.at(u, v) * 0.35 + fine.at(u, v) * 0.2;
            const double grain = random.next() * 0.3 - 0.15;
            img.setPixel(x, y, mix(light, dark, 0.5 + n + grain).rgb());
        }
    return img;
}

}  // namespace resgen
