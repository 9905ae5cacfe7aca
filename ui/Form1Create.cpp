// The main window's design, its creation steps, the slide-in and the screen switches.

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "controls/XButton.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "platform/UserDirs.h"
#include "platform/VersionInfo.h"
#include "platform/WindowCarrier.h"
#include "platform/WindowMapped.h"
#include "platform/WindowShape.h"
#include "ui/Captions.h"
#include "ui/Controls.h"
#include "ui/Design.h"
#include "ui/Forms.h"
#include "ui/Screen.h"
#include "ui/TForm1.h"
#include "ui/TForm3.h"

using namespace quorvex;
using screen::arial;
using screen::arialNarrow;

using namespace design;

// Image holds the picture at its plain size, and the sizes and pixels used for layout are taken
// from it. Detail is a second, finer rendering that is read only when the screen ratio is above 1.
// At ratio 1 or less it is set to a null image, so the detail of the previously loaded picture
// never stays beside the new one.
void WorkBitmap::load(const QString& name)
{
    image = res::bitmap(name);
    const qreal ratio = screen::ratio();
    detail = ratio > 1 ? res::bitmap(name, ratio) : QImage();
}

// Gives the final size without needing a window. It repeats the sums FormCreate makes from the
// height of the same picture, so a change to the width of 565 or to the height formula must be
// made in both places.
QSize TForm1::windowSize()
{
    const int hole = res::bitmap(u"gr").height();
    return QSize(565, (hole + 30) * 14 + 51 + 40 + kStripHeight);
}

// The order matters: buildDesign makes every control and starts the slide-in phase, and FormCreate
// then measures, moves and connects those controls.
TForm1::TForm1(SoundPlayer* player, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint),
      player_(player)
{
    game.setPainter(this);
    buildDesign();
    FormCreate();
}

// FormDestroy keeps its own flag, so the settings are saved once even if it has already run before
// the window is deleted.
TForm1::~TForm1()
{
    FormDestroy();
}

// The order equals the Tag numbers given in buildDesign, so index and Tag name the same peg.
std::array<TImage*, kColourCount> TForm1::pegs() const
{
    return {rot, aqua, blau, gelb, gruen, lila, grau, braun};
}

// The window as designed, before its creation handler runs.
void TForm1::buildDesign()
{
    setObjectName(QStringLiteral("Form1"));
    // A provisional size. FormCreate narrows the window to 565 and derives the height from a
    // picture.
    resize(676, 890);
    screen::setWindowColour(this, kWindowGround);
    setFont(arial(19));
    // Qt no longer clears the background before painting, so the strip and the canvas below it
    // have to cover the whole window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Hints show also while the abort question is the active window.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    screen::useCursor(this, screen::crPointer);

    // The pictures of the board screen, hidden at start, are read once the slide-in has
    // ended (or when first needed before that), not before the first frame. The settings
    // screen's large picture is read once the window has been shown (see showEvent).
    auto picture = [this](const char* name, QWidget* parent, bool transparent, bool later = false) {
        auto* img = new TImage(parent ? parent : this, QString::fromLatin1(name));
        const QString component = QString::fromLatin1(name);
        // The name is captured by value because the reader may run long after this helper has
        // returned. The ratio is asked for inside it, so a late read uses the ratio of that
        // moment.
        const auto read = [component] {
            const qreal ratio = screen::ratio();
            return std::pair(res::formPicture(u"Form1", component),
                             ratio > 1 ? res::formPicture(u"Form1", component, ratio) : QImage());
        };
        if (later) {
            // Only the size is fetched now. FormCreate centres and aligns by the widths and
            // heights of these pictures while their pixels are still unread.
            img->setPictureLater(res::formPictureSize(u"Form1", component), read);
        } else {
            const auto [picture, detail] = read();
            img->setPicture(picture, detail);
        }
        img->setTransparent(transparent);
        screen::useCursor(img, screen::crPointer);
        return img;
    };
    auto label = [this](const char* name, const QString& caption, const QFont& font,
                        const QColor& colour) {
        auto* l = new TLabel(this, QString::fromLatin1(name), caption, font, colour);
        screen::useCursor(l, screen::crPointer);
        return l;
    };

    // The board canvas is the lowest of the pictures; the rest follow in design order.
    hig = picture("hig", nullptr, false);
    hig->setGeometry(476, 284, 216, 276);

    Label8 = label("Label8", QStringLiteral("Quorvex"), arial(32, true), kDarkRed);
    Label8->move(64, 72);
    Image1 = picture("Image1", nullptr, false, true);
    Image1->move(16, 159);
    Label2 = label("Label2", QStringLiteral("Einstellungen"), arial(24, true), kDarkRed);
    Label2->move(173, 492);

    const int markTops[] = {541, 570, 599, 647, 694};
    // These are addresses of the member pointers, so the loop fills the members themselves. The
    // three arrays run in parallel: the same index must mean the same mark in each.
    TImage** marks[] = {&r8, &r6, &r4, &rd, &r12};
    const char* markNames[] = {"r8", "r6", "r4", "rd", "r12"};
    for (int i = 0; i < 5; ++i) {
        *marks[i] = picture(markNames[i], nullptr, true);
        (*marks[i])->move(152, markTops[i]);
        screen::useCursor((*marks[i]), screen::crHand);
    }
    // For l8, l6, l4 and ld these places are provisional: FormCreate sets them against the right
    // edge of their marks, one pixel lower. The mark r6 at 570, for example, puts l6 at 571
    // instead of 575.
    const int labelTops[] = {542, 575, 603, 648, 695};
    TLabel** lines[] = {&l8, &l6, &l4, &ld, &l12};
    const char* lineNames[] = {"l8", "l6", "l4", "ld", "l12"};
    // The character after each ampersand is the key that FormKeyPress answers for that line: 8, 6,
    // 4, D and B.
    const QString lineCaptions[] = {
        QStringLiteral(" &8 Farben verwenden"), QStringLiteral(" &6 Farben verwenden"),
        QStringLiteral(" &4 Farben verwenden"), QStringLiteral(" &Doppelte Farben erlauben"),
        QString::fromUtf8(" &Blo\u00df 11 Zeilen")};
    for (int i = 0; i < 5; ++i) {
        *lines[i] = label(lineNames[i], lineCaptions[i], arial(19), kDarkRed);
        (*lines[i])->move(181, labelTops[i]);
        screen::useCursor((*lines[i]), screen::crHand);
    }
    Label3 = label("Label3", QStringLiteral(" Schwierigkeitsgrad: "), arial(19, true), kMaroon);
    Label3->move(181, 742);
    Label6 = label("Label6", QStringLiteral("2"), arial(19, true), kMaroon);
    Label6->move(396, 742);
    Label4 = label("Label4", QStringLiteral(" (1...20)"), arial(19), kOlive);
    Label4->move(181, 770);

    XButton3 = designedButton(this, "XButton3", QStringLiteral("&Weiter"), QRect(451, 491, 116, 36),
                              xbtnBrown, kButtonGround, arial(19), kDarkRed);
    XButton1 = designedButton(this, "XButton1", QStringLiteral("&Start"), QRect(0, 0, 113, 29),
                              xbtnBlue, kButtonGround, arialNarrow(19), kNavy);
    XButton1->setDefault(true);
    XButton2 =
        designedButton(this, "XButton2", QStringLiteral("&Einstellungen"), QRect(0, 0, 113, 29),
                       xbtnPurple, kButtonGround, arialNarrow(19), kPurple);

    deckel = picture("deckel", nullptr, true, true);
    // Names and slots run in parallel, and the index becomes the Tag that rutsch hands to
    // game.place as the colour. Reordering one list alone would score the wrong colour.
    const char* pegNames[] = {"rot", "aqua", "blau", "gelb", "gruen", "lila", "grau", "braun"};
    TImage** pegSlots[] = {&rot, &aqua, &blau, &gelb, &gruen, &lila, &grau, &braun};
    for (int i = 0; i < kColourCount; ++i) {
        *pegSlots[i] = picture(pegNames[i], nullptr, true, true);
        (*pegSlots[i])->Tag = i;
        screen::useCursor((*pegSlots[i]), screen::crHand);
    }
    Label5 = label("Label5", QStringLiteral("Spielsteine anklicken"), arial(17), kOlive);
    pfeil = picture("pfeil", nullptr, true, true);
    pfeil2 = picture("pfeil2", nullptr, true, true);
    Label7 = label("Label7", QStringLiteral("doppelte Farbe ist erlaubt"), arial(19), kTan);
    smil = picture("smil", nullptr, true, true);
    no = picture("no", nullptr, true, true);
    frage = picture("frage", nullptr, true, true);
    herz = picture("herz", nullptr, true, true);
    herz->move(376, 430);
    gewonnen = label("gewonnen", QStringLiteral("Gewonnen"), arial(27, true), kDarkRed);
    kopf = picture("kopf", nullptr, true, true);
    kopf->move(401, 430);
    verloren = label("verloren", QStringLiteral("Verloren"), arial(27, true), kDarkRed);
    schluss = picture("schluss", nullptr, true, true);
    schlussf = picture("schlussf", nullptr, true, true);
    leucht1 = picture("leucht1", nullptr, true, true);
    leucht2 = picture("leucht2", nullptr, true, true);
    leucht3 = picture("leucht3", nullptr, true, true);
    leucht4 = picture("leucht4", nullptr, true, true);
    Label1 = label("Label1", QString(), arial(13), kRose);
    Label1->setWrapped(85);

    // The title strip and its pictures.
    Panel1 = new TPanel(this, QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, width(), kStripHeight);
    Panel1->setColour(kMaroon);
    Panel1->setFont(arial(16, true));
    screen::useCursor(Panel1, screen::crPointer);
    sm = picture("sm", Panel1, false);
    sm->move(0, 3);
    laut = picture("laut", Panel1, true);
    laut->move(542, 3);
    laut->setToolTip(QStringLiteral("Ton ein/aus {T}"));
    min = picture("min", Panel1, true);
    min->move(573, 3);
    min->setToolTip(QStringLiteral("Minimieren {M}"));
    aus = picture("aus", Panel1, true);
    aus->move(604, 3);
    // dialogClosed writes this same text back after questionOpens has shortened it, so both places
    // must be changed together.
    aus->setToolTip(QStringLiteral("Programm beenden {Esc}"));
    for (TImage* img : {laut, min, aus})
        screen::useCursor(img, screen::crHand);

    // Windowed controls lie above every picture and label.
    Panel1->raise();
    for (TXButton* b : {XButton3, XButton1, XButton2})
        b->raise();

    // Visible as designed: the settings screen.
    for (QWidget* w : std::initializer_list<QWidget*>{
             XButton1, XButton2, deckel,  rot,      aqua,  blau,     gelb,    gruen,
             lila,     grau,     braun,   Label5,   pfeil, pfeil2,   Label7,  smil,
             no,       frage,    herz,    gewonnen, kopf,  verloren, schluss, schlussf,
             leucht1,  leucht2,  leucht3, leucht4,  Label1})
        w->hide();

    setTabOrder(XButton1, XButton2);
    setTabOrder(XButton2, XButton3);

    // Timer1Timer steps from llp towards fpo, which are set at the end of FormCreate. Both must be
    // in place before the event loop delivers the first tick.
    flow.run(GameFlow::Phase::SlideIn, 10);
}

void TForm1::FormCreate()
{
    Label1->setCaption(QStringLiteral("NUV-Software ") +
                       GetFileVersion1(QCoreApplication::applicationFilePath()));
    sm->setToolTip(Label1->caption());
    sm->setTransparentColor(qRgb(255, 255, 255));
    sm->setTransparent(true);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState st) {
        if (st == Qt::ApplicationActive)
            myActivate();
        else if (st == Qt::ApplicationInactive)
            mydeActivate();
    });
    pfeil->move(40, pfeil->y());
    pfeil2->move(338, pfeil2->y());
    // Without a home of the user there is no documents folder of theirs, only one Qt would
    // make up at the root of the file system: then the defaults apply and no file is kept.
    // The path keeps the bytes of the names it is made of, UTF-8 or not.
    QString why;
    const QByteArray documents = quorvex::documentsFolder(why);
    if (!documents.isEmpty())
        doku = documents + (documents.endsWith('/') ? "" : "/") + "Qvrx_Stg.ini";
    else
        qCInfo(lcSettings).noquote() << "no settings file:" << why << "- the defaults apply";
    resize(565, height());
    Panel1->resize(width(), Panel1->height());

    screen::registerCursor(screen::crPointer, res::cursor(u"kurs", screen::ratio()));
    screen::registerCursor(screen::crHand, res::cursor(u"hand", screen::ratio()));
    screen::refreshCursors(this);

    bm.load(QStringLiteral("gr"));
    h = bm.image.height();
    c = bm.image.pixel(0, 0);

    unten = (h + 30) * 14 + 51;
    resize(width(), unten + 40 + Panel1->height());
    // The window keeps this size for good: told so, window managers offer no maximise or
    // resize.
    setFixedSize(size());
    Label8->move((width() - Label8->width()) / 2, Label8->y());
    hig->setGeometry(0, Panel1->height(), width(), height() - Panel1->height());
    hig->setCanvas(hig->size(), Qt::white, screen::ratio());
    Label1->move(width() - 155, height() - 60);
    sm->move(13, (Panel1->height() - sm->height()) / 2);
    makehig(hig, QStringLiteral("hig"));
    setMask(screen::roundedRegion(width(), height(), 35));
    shape::clearCornersOnWayland(this, 35);

    aus->move(width() - aus->width() - 13, (Panel1->height() - aus->height()) / 2);
    min->move(aus->x() - 1 - min->width(), aus->y());
    laut->move(min->x() - 1 - min->width(), aus->y());

    hookFlow();
    hookChrome();
    hookSettings();

    XButton3->move((width() - XButton3->width()) / 2, height() - XButton3->height() - 55);
    l8->move(r8->x() + r8->width(), r8->y() + 1);
    l6->move(r6->x() + r6->width(), r6->y() + 1);
    l4->move(r4->x() + r4->width(), r4->y() + 1);
    ld->move(rd->x() + rd->width(), rd->y() + 1);
    Label2->move(l8->x() + 7, Label2->y());
    herz->move(width() - herz->width() - 50, herz->y());
    kopf->move(herz->x() + 25, herz->y());
    gewonnen->move(gewonnen->x(), herz->y() + herz->height() + 10);
    verloren->move(verloren->x(), kopf->y() + kopf->height() + 10);
    gewonnen->move((herz->width() - gewonnen->width()) / 2 + herz->x(), gewonnen->y());
    verloren->move((kopf->width() - verloren->width()) / 2 + kopf->x(), verloren->y());
    Label3->move(l8->x(), Label3->y());
    lesen();
    Image1->move((width() - Image1->width()) / 2, Image1->y());
    Label6->move(Label3->x() + Label3->width(), Label6->y());
    Label7->move((deckel->width() - Label7->width()) / 2 + 78, Panel1->height() + 17);

    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect screenArea = primary ? primary->geometry() : QRect(0, 0, 1280, 1024);
    const QRect workArea = primary ? primary->availableGeometry() : screenArea;
    const QPoint rest = screen::restPlace(screenArea, workArea, size());
    move(-width(), rest.y());
    fpo = rest.x();
    restTop = rest.y();
    llp = x();
    // A Wayland compositor places the window and moves it not for the program: there the
    // window just appears, its slide-in ends at the first step.
    if (shape::nativeWayland())
        llp = fpo;
    watchDisplay();
    sound(Sound::beg, Wait::No);
}

void TForm1::Timer1Timer()
{
    if (!onScreen_)
        return;
    llp += 40;
    const bool atRest = llp >= fpo;
    if (atRest) {
        llp = fpo;
        flow.stop();
        // Now nothing moves: the pictures kept for later are read.
        readPicturesSoon(false);
    }
    // Some window managers put a window they take over at a place of their own (fluxbox at
    // the top edge): the slide goes along the line the program chose.
    moveTo(QPoint(llp, restTop));
    if (atRest && unmanaged_)
        handOverAtRest();
}

void TForm1::moveTo(QPoint p)
{
    if (isMinimized() && unmanaged_) {
        carrier::unmap(windowHandle());
    } else if (isMinimized()) {
        owedPlace_ = p;
        return;
    }
    owedPlace_.reset();
    move(p);
}

void TForm1::showCover()
{
    if (!cover_)
        cover_ = std::make_unique<carrier::Cover>();
    cover_->show(windowHandle(), grab().toImage());
}

void TForm1::handOverAtRest()
{
    unmanaged_ = false;
    QWindow* window = windowHandle();
    // A window minimised on its way in goes to the window manager minimised, without a cover.
    const bool shown = !isMinimized();
    const bool focused = QGuiApplication::focusWindow() == window;
    if (shown)
        showCover();
    carrier::handOver(window, !shown);
    mapped::whenMapped(window, this, [this, window, shown, focused] {
        if (unmanaged_)
            return;  // taken back for the slide-out meanwhile
        // The keyboard focus stays with the window as it changes hands.
        if (focused && shown)
            carrier::takeFocus(window);
        if (shown && pos() != QPoint(fpo, restTop))
            moveTo(QPoint(fpo, restTop));
        // The cover goes once the window manager has shown the window in its place.
        QTimer::singleShot(50, this, [this] {
            if (!unmanaged_ && cover_)
                cover_->hide();
        });
    });
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    shape::roundCorners(windowHandle(), 35);
    // The timer runs from creation, but its ticks only count once the window is on the screen:
    // the window manager maps it some time after it was shown (on a busy machine or with a
    // slow window manager long enough for the whole slide). Then the slide-in takes its first
    // step at once (which also takes the window back to its line from any place the window
    // manager put it at) and goes on with the timer's next tick.
    if (flow.phase() != GameFlow::Phase::SlideIn)
        return;
    // Where the window manager would keep the window on the screen, it slides in unmanaged
    // and goes to the window manager at its rest place.
    if (!onScreen_ && !unmanaged_) {
        slidesUnmanaged_ = carrier::slidesUnmanaged();
        if (slidesUnmanaged_) {
            carrier::mapUnmanaged(windowHandle());
            unmanaged_ = true;
        }
    }
    if (!onScreen_)
        mapped::whenMapped(windowHandle(), this, [this] {
            if (onScreen_ || flow.phase() != GameFlow::Phase::SlideIn)
                return;
            onScreen_ = true;
            // Keys typed during the slide-in reach the window, as under a window manager.
            if (unmanaged_)
                carrier::takeFocus(windowHandle());
            Timer1Timer();
            if (flow.phase() == GameFlow::Phase::SlideIn)
                Timer1.setInterval(Timer1.interval());
        });
    // Between the window's showing and its first paint the window manager maps it, some
    // milliseconds in which the program would only wait: the pictures on screen that are still
    // to be read are read then. A first paint that comes sooner reads them itself.
    readPicturesSoon(true);
}

void TForm1::readPicturesSoon(bool onScreenOnly)
{
    // The zero delay lets the caller finish first, and with this as context the call is dropped if
    // the window is destroyed meanwhile. The search includes the pictures inside the strip. The
    // pass after the slide-in also meets pictures that the earlier one has loaded.
    QTimer::singleShot(0, this, [this, onScreenOnly] {
        for (TImage* img : findChildren<TImage*>())
            if (!onScreenOnly || img->isVisible())
                img->loadPicture();
    });
}

// True shows the settings screen, false the board. XButton2Click shows XButton3 before calling
// this, so the button can take the focus at once.
void TForm1::visv(bool b)
{
    Panel1->setCaption(b ? QString() : QStringLiteral("             ") + kAppTitle);
    Label8->setVisible(b);
    if (b)
        XButton3->setFocus();
    else
        XButton1->setFocus();
    for (QWidget* w : std::initializer_list<QWidget*>{r12, r8, r6, r4, l8, l12, l6, l4, ld, rd})
        w->setVisible(b);
    Label1->setVisible(!b);
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label3, Label4, Label6, Image1})
        w->setVisible(b);
    // Off for both screens: the hint and its arrows appear only when XButton1Click has finished
    // starting a game.
    lbl5(false);
}

// Four pegs show whenever b is set, six when acht is above 4, eight when it is above 6. With acht
// at 6, lila and gruen join the first four while grau and braun stay hidden. Calling it with true
// after a completed row also brings back pegs that rutsch hid as used up.
void TForm1::visi(bool b)
{
    rot->setVisible(b);
    aqua->setVisible(b);
    gelb->setVisible(b);
    blau->setVisible(b);
    lila->setVisible(b && game.acht > 4);
    gruen->setVisible(b && game.acht > 4);
    grau->setVisible(b && game.acht > 6);
    braun->setVisible(b && game.acht > 6);
}

void TForm1::lbl5(bool b)
{
    Label5->setVisible(b);
    pfeil->setVisible(b);
    pfeil2->setVisible(b);
}

// Loads the named picture into the shared bm and leaves it there, with transparency off, so
// whoever uses bm next must load what it needs. XButton2Click calls this to cover the finished
// board with the plain background again.
void TForm1::makehig(TImage* Img, const QString& s)
{
    bm.transparent = false;
    bm.load(s);
    Img->fillTiled(bm.image, bm.detail);
}
