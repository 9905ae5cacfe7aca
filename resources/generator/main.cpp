// Writes every resource file of the program into the folder given as the only argument:
// bitmaps/, pictures/form1/, pictures/form2/, sounds/, cursors/, icons/ (with the hicolor
// PNGs for the desktop); pictures and cursors also as "@2x" variants. The output depends
// only on this code, Qt and the Liberation fonts.

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>
#include <functional>
#include <vector>

#include "Artwork.h"
#include "Formats.h"
#include "Paint.h"
#include "Sounds.h"

using namespace resgen;

namespace {

// The file name is appended directly, so the closing slash is required.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/liberation/";

// Needs the application object to exist already. A face that cannot be loaded stops the program,
// because Qt would otherwise draw the texts in some substitute font and the pictures would differ
// without any error.
bool registerFonts()
{
    for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"})
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(kFontDir) + QLatin1String(file)) <
            0) {
            std::fprintf(stderr, "resgen: cannot load %s%s\n", kFontDir, file);
            return false;
        }
    return true;
}

// A target path relative to the output folder and the function that draws it. `make` runs once per
// density and draws at whatever scale is set at that moment. std::function lets plain functions
// and lambdas with captured arguments share one table.
struct Picture {
    const char* path;
    std::function<QImage()> make;
};

std::vector<Picture> pictures()
{
    // These helpers bind an argument now and draw later. The inner lambda copies the value, since
    // the parameter is gone by the time `make` is called.
    const auto mark = [](bool on) { return [on] { return optionMark(on); }; };
    const auto pegOf = [](int colour) { return [colour] { return peg(colour); }; };
    return {
        {"bitmaps/gr.bmp", hole},
        {"bitmaps/kl.bmp", keyHole},
        {"bitmaps/sw.bmp", rightPlaceDot},
        {"bitmaps/ws.bmp", otherPlaceDot},
        {"bitmaps/ra.bmp", [] { return rowFrame(Frame::Row); }},
        {"bitmaps/hign.bmp", grainTile},
        {"bitmaps/oben.bmp", mark(false)},
        {"bitmaps/unten.bmp", mark(true)},
        {"bitmaps/an.bmp", [] { return soundButton(true); }},
        {"bitmaps/aus.bmp", [] { return soundButton(false); }},
        {"pictures/form1/smil.bmp", smiley},
        {"pictures/form1/no.bmp", worried},
        {"pictures/form1/frage.bmp", question},
        {"pictures/form1/r8.bmp", mark(false)},
        {"pictures/form1/r6.bmp", mark(true)},
        {"pictures/form1/rd.bmp", mark(false)},
        {"pictures/form1/r4.bmp", mark(false)},
        {"pictures/form1/r12.bmp", mark(false)},
        {"pictures/form1/leucht1.bmp", glowRing},
        {"pictures/form1/leucht2.bmp", glowRing},
        {"pictures/form1/leucht3.bmp", glowRing},
        {"pictures/form1/leucht4.bmp", glowRing},
        {"pictures/form1/herz.bmp", heart},
        {"pictures/form1/kopf.bmp", skull},
        {"pictures/form1/pfeil.bmp", [] { return arrow(true); }},
        {"pictures/form1/pfeil2.bmp", [] { return arrow(false); }},
        {"pictures/form1/image1.bmp", rulesPicture},
        {"pictures/form1/deckel.bmp", lid},
        {"pictures/form1/rot.bmp", pegOf(0)},
        {"pictures/form1/aqua.bmp", pegOf(1)},
        {"pictures/form1/blau.bmp", pegOf(2)},
        {"pictures/form1/gelb.bmp", pegOf(3)},
        {"pictures/form1/gruen.bmp", pegOf(4)},
        {"pictures/form1/lila.bmp", pegOf(5)},
        {"pictures/form1/grau.bmp", pegOf(6)},
        {"pictures/form1/braun.bmp", pegOf(7)},
        {"pictures/form1/schluss.bmp", [] { return rowFrame(Frame::Won); }},
        {"pictures/form1/schlussf.bmp", [] { return rowFrame(Frame::Lost); }},
        {"pictures/form1/sm.bmp", emblem},
        {"pictures/form1/laut.bmp", [] { return soundButton(true); }},
        {"pictures/form1/min.bmp", minimiseButton},
        {"pictures/form1/aus.bmp", closeButton},
        {"pictures/form2/image1.bmp", noticePicture},
    };
}

}  // namespace

int main(int argc, char* argv[])
{
    // No window is shown; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt removes the options it recognises, such as -platform, from argc and argv, so the
    // arguments are counted only after this. The platform variable has to be set before it.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    if (!registerFonts())
        return 1;
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    // A failed write is reported and remembered, but the run goes on, so one run names every file
    // that could not be written; the exit code is then 1.
    const auto put = [&](const QString& relative, const QByteArray& data) {
        if (!writeFile(out, relative, data)) {
            std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(relative));
            ok = false;
        }
    };

    // Every drawn picture and both cursors also at twice the density, as "name@2x": the same
    // artwork drawn again with twice the device pixels, hotspots scaled with it.
    for (const int s : {1, 2}) {
        // The scale is shared state read by the drawing code, so it must be set before any picture
        // of this round is made.
        setScale(s);
        const auto named = [s](const QString& path) {
            if (s == 1)
                return path;
            const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
            return path.left(dot) + QStringLiteral("@%1x").arg(s) + path.mid(dot);
        };
        for (const Picture& p : pictures())
            put(named(QLatin1String(p.path)), bmp24(p.make()));
        put(named(QStringLiteral("bitmaps/hig.bmp")), bmp8(parchmentTile()));
        put(named(QStringLiteral("cursors/hand.cur")), cur(handCursor(), kHandHotspot * s));
        put(named(QStringLiteral("cursors/kurs.cur")), cur(arrowCursor(), kArrowHotspot * s));
    }
    // The loop leaves the scale at 2, while the icons below are written in one density, with their
    // sizes given outright.
    setScale(1);

    for (const Sound& s : sounds())
        put(QStringLiteral("sounds/%1.wav").arg(QLatin1String(s.name)), wav(render(s), s.rate));

    // Only the 256-pixel image is marked as PNG; the flag is read again below to choose what the
    // desktop copy shows.
    std::vector<IconImage> icon{{iconImage(256), true}};
    for (int size : {48, 32, 16})
        icon.push_back({iconImage(size), false});
    put(QStringLiteral("icons/mainicon.ico"), ico(icon));
    // The same images for the desktop's icon theme, as a reader of the .ico sees them.
    for (const IconImage& i : icon) {
        // The folder name comes from the image's own pixel width, and arg() fills both places: 48
        // gives "48x48".
        const int size = i.image.width();
        const QImage shown = i.png ? i.image : iconAs8Bit(i.image);
        put(QStringLiteral("icons/hicolor/%1x%1/apps/de.nuv.Quorvex.png").arg(size), png(shown));
    }
    put(QStringLiteral("icons/hicolor/scalable/apps/de.nuv.Quorvex.svg"), iconSvg(256));
    return ok ? 0 : 1;
}
