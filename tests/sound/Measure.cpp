#include "Measure.h"

#include "platform/Resources.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>

namespace soundtest {

namespace {

std::uint32_t le(const QByteArray& b, qsizetype at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(b[at + i]);
    return v;
}

}  // namespace

Original original(const std::string& name)
{
    // RIFF, WAVE, then chunks: "fmt " (rate at +4 of its body) and "data" (16-bit mono).
    const QByteArray wave = quorvex::res::wave(QString::fromStdString(name));
    Original out;
    std::uint32_t rate = 0;
    for (qsizetype at = 12; at + 8 <= wave.size();) {
        const QByteArray id = wave.mid(at, 4);
        const qsizetype size = le(wave, at + 4, 4);
        const qsizetype body = at + 8;
        if (id == "fmt ")
            rate = le(wave, body + 4, 4);
        if (id == "data" && rate > 0) {
            double sum = 0;
            qsizetype onset = -1;
            const qsizetype count = std::min(size, wave.size() - body) / 2;
            for (qsizetype i = 0; i < count; ++i) {
                const double v = std::int16_t(le(wave, body + 2 * i, 2)) / 32768.0;
                sum += v * v;
                if (onset < 0 && std::fabs(v) > kLoud)
                    onset = i;
            }
            out.onset = double(std::max<qsizetype>(onset, 0)) / rate;
            out.seconds = double(count) / rate;
            out.energy = sum / rate;
        }
        at = body + size + (size & 1);
    }
    return out;
}

double energy(const Take& take, std::size_t first, std::size_t last)
{
    double sum = 0;
    for (std::size_t i = first; i < last && i < take.samples.size(); ++i)
        sum += double(take.samples[i]) * take.samples[i];
    return sum / Take::kRate;
}

Span loud(const Take& take, float level)
{
    Span span;
    for (std::size_t i = 0; i < take.samples.size(); ++i) {
        if (std::fabs(take.samples[i]) <= level)
            continue;
        if (!span.sound)
            span.first = i;
        span.sound = true;
        span.last = i;
    }
    return span;
}

}  // namespace soundtest
