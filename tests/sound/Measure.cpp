/*
 * Gives the sound tests their measurements: onset, length and energy of a source sound, energy and
 * loud span of a recorded take, and the streams this process has on the sound server. Energies are
 * sums of squares divided by the sample rate, so source and take can be compared at different
 * rates. streams() counts once through pactl, and streamsOnceIdle() repeats that until one corked
 * stream is left. SoundLog collects messages in a buffer shared by the whole file, so one log at a
 * time can be in use.
 */
#include "Measure.h"

#include "platform/Resources.h"
#include "platform/Wave.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <unistd.h>

#include <cmath>
#include <thread>

namespace soundtest {

Original original(const std::string& name)
{
    const quorvex::wave::Pcm pcm =
        quorvex::wave::read(quorvex::res::wave(QString::fromStdString(name)));
    Original out;
    // Without a rate the divisions below have no meaning, so the result stays as constructed.
    if (pcm.rate <= 0)
        return out;
    double sum = 0;
    std::size_t onset = 0;
    bool found = false;
    for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
        const double v = pcm.samples[i];
        sum += v * v;
        if (!found && std::fabs(v) > kLoud) {
            onset = i;
            found = true;
        }
    }
    // Samples per second over all channels: in a mono sound at 22050, sample 2205 is at 0.1 s.
    const double rate = double(pcm.rate) * pcm.channels;
    out.onset = double(onset) / rate;
    out.seconds = pcm.seconds();
    out.energy = sum / rate;
    return out;
}

// The end is exclusive and may lie beyond the take; the sum then stops at its last sample.
double energy(const Take& take, std::size_t first, std::size_t last)
{
    double sum = 0;
    for (std::size_t i = first; i < last && i < take.samples.size(); ++i)
        sum += double(take.samples[i]) * take.samples[i];
    return sum / Take::kRate;
}

// Both ends are samples above the level, so last is inclusive. Quiet stretches in between belong
// to the span.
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

Streams streams()
{
    Streams s;
    QProcess pactl;
    pactl.start("pactl", {"list", "sink-inputs"});
    // A pactl that does not start or takes over 5 s gives the counts as constructed.
    if (!pactl.waitForFinished(5000))
        return s;
    const QString pid = QString::number(::getpid());
    const QStringList inputs =
        QString::fromUtf8(pactl.readAllStandardOutput())
            .split(QRegularExpression("^Sink Input #", QRegularExpression::MultilineOption));
    for (const QString& input : inputs) {
        // The closing quote belongs to the pattern, so process 12 does not match 123.
        if (!input.contains(QRegularExpression("application.process.id = \"" + pid + "\"")))
            continue;
        const bool corked = input.contains(
            QRegularExpression("^\\s*Corked: yes", QRegularExpression::MultilineOption));
        ++(corked ? s.corked : s.running);
    }
    return s;
}

Streams streamsOnceIdle(Clock::duration within)
{
    const Streams idle{0, 1};
    const Clock::time_point giveUp = Clock::now() + within;
    Streams now = streams();
    while (now != idle && Clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        now = streams();
    }
    // The last count is returned even when the time has run out, so the caller has to compare it.
    return now;
}

namespace {

QByteArray logged;

void keep(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // Messages of other categories are dropped while this handler is installed.
    if (context.category && QByteArray(context.category) == "quorvex.sound")
        logged += message.toUtf8() + '\n';
}

}  // namespace

SoundLog::SoundLog()
{
    logged.clear();
    qInstallMessageHandler(&keep);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvex.sound=true"));
}

SoundLog::~SoundLog()
{
    // Brings back Qt's default handler, not one installed before the log.
    qInstallMessageHandler(nullptr);
}

const QByteArray& SoundLog::said() const
{
    return logged;
}

}  // namespace soundtest
