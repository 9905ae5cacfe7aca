// The floor the program is measured against: a frameless Qt window of the program's size
// that paints one image and does nothing else.
//
// Built twice more, as the floor for what the program's first screen holds besides:
// - QUORVEX_REFERENCE_TEXT: the settings screen's texts, in their fonts, sizes and places,
//   set up the cheapest way known (the font library given an empty configuration of its own,
//   so that it reads no system configuration, and only the two fonts the texts use);
// - QUORVEX_REFERENCE_SOUND: as well a sound of a quarter of a second played through the
//   PulseAudio server once the first frame is painted (nothing where no server answers).

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#ifdef QUORVEX_REFERENCE_TEXT
#include <fontconfig/fontconfig.h>
#include <QFontDatabase>

#include "resources/version/Version.h"
#endif
#ifdef QUORVEX_REFERENCE_SOUND
#include <dlfcn.h>
#include <pulse/simple.h>

#include <cmath>
#include <thread>
#include <vector>
#endif

namespace {

#ifdef QUORVEX_REFERENCE_TEXT
struct Text {
    int x, y, pixels;
    bool bold;
    QRgb colour;
    const char* text;  // UTF-8
};
// The settings screen's texts as the program places them (left and top of each text's box).
constexpr Text kTexts[] = {
    {64, 72, 32, true, 0x800000, "Quorvex"},
    {173, 492, 24, true, 0x800000, "Einstellungen"},
    {181, 542, 19, false, 0x800000, " 8 Farben verwenden"},
    {181, 575, 19, false, 0x800000, " 6 Farben verwenden"},
    {181, 603, 19, false, 0x800000, " 4 Farben verwenden"},
    {181, 648, 19, false, 0x800000, " Doppelte Farben erlauben"},
    {181, 695, 19, false, 0x800000, " Blo\u00df 11 Zeilen"},
    {181, 742, 19, true, 0x800000, " Schwierigkeitsgrad: "},
    {396, 742, 19, true, 0x800000, "2"},
    {181, 770, 19, false, 0x808000, " (1...20)"},
    {480, 498, 19, false, 0x800000, "Weiter"},
    {20, 860, 13, false, 0xff8080, "NUV-Software " QUORVEX_VERSION},
    {0, 8, 16, true, 0xffffff, "             Quorvex"},
};

void setUpFonts()
{
    // Before the toolkit first asks the font library for a font.
    FcConfig* config = FcConfigCreate();
    if (config && FcConfigBuildFonts(config))
        FcConfigSetCurrent(config);
    if (config)
        FcConfigDestroy(config);
    for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"})
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/liberation/") +
                                          QLatin1String(file));
}

void drawTexts(QPainter& p)
{
    for (const Text& t : kTexts) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(t.pixels);
        f.setBold(t.bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        p.setFont(f);
        p.setPen(QColor(t.colour));
        p.drawText(QRect(t.x, t.y, 565 - t.x, t.pixels * 2), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromUtf8(t.text));
    }
}
#endif

#ifdef QUORVEX_REFERENCE_SOUND
// The library is loaded here, after the first frame, as the program loads its own.
void playSound()
{
    std::thread([] {
        void* lib = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return;
        using New = pa_simple* (*)(const char*, const char*, pa_stream_direction_t, const char*,
                                   const char*, const pa_sample_spec*, const pa_channel_map*,
                                   const pa_buffer_attr*, int*);
        using Write = int (*)(pa_simple*, const void*, size_t, int*);
        using Drain = int (*)(pa_simple*, int*);
        using Free = void (*)(pa_simple*);
        const auto newStream = reinterpret_cast<New>(dlsym(lib, "pa_simple_new"));
        const auto writeStream = reinterpret_cast<Write>(dlsym(lib, "pa_simple_write"));
        const auto drainStream = reinterpret_cast<Drain>(dlsym(lib, "pa_simple_drain"));
        const auto freeStream = reinterpret_cast<Free>(dlsym(lib, "pa_simple_free"));
        if (!newStream || !writeStream || !drainStream || !freeStream)
            return;
        const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, 44100, 1};
        int error = 0;
        pa_simple* s = newStream(nullptr, "reference", PA_STREAM_PLAYBACK, nullptr, "start",
                                 &format, nullptr, nullptr, &error);
        if (!s)
            return;
        std::vector<float> tone(44100 / 4);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.1f * std::sin(float(i) * 0.0627f);
        writeStream(s, tone.data(), tone.size() * sizeof(float), &error);
        drainStream(s, &error);
        freeStream(s);
    }).detach();
}
#endif

class Window : public QWidget {
public:
    explicit Window(const QImage& image)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), image_(image)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(565, 900);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(187, 103, 11));
        p.drawImage(0, 0, image_);
#ifdef QUORVEX_REFERENCE_TEXT
        drawTexts(p);
#endif
#ifdef QUORVEX_REFERENCE_SOUND
        if (!played_) {
            played_ = true;
            playSound();
        }
#endif
    }

private:
    QImage image_;
#ifdef QUORVEX_REFERENCE_SOUND
    bool played_ = false;
#endif
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
#ifdef QUORVEX_REFERENCE_TEXT
    setUpFonts();
#endif
    Window w(QImage(QStringLiteral(QUORVEX_REFERENCE_IMAGE)));
    w.setWindowTitle(QStringLiteral("reference"));
    w.show();
    return app.exec();
}
