#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

#include "game/BoardPainter.h"
#include "game/Game.h"
#include "platform/Sound.h"
#include "ui/BoardGeometry.h"
#include "ui/FormTimer.h"
#include "ui/GameFlow.h"
#include "ui/TitleDrag.h"

class TImage;
class TLabel;
class TPanel;
class TXButton;

namespace quorvex::carrier {
class Cover;
}

// The one bitmap object into which each drawing step loads the small picture it paints.
struct WorkBitmap {
    QImage image;
    QImage detail;  // the same picture at the screen's density, when that is above 1
    bool transparent = false;
    void load(const QString& name);
};

// The main window: a title strip on top, the board canvas `hig` below it, and the picture,
// label and button controls of the two screens (settings, board) laid over the canvas.
// Its methods are spread over files by concern: construction and screens (Form1Create.cpp),
// the board (Form1Board.cpp), the game flow (Form1Flow.cpp), the settings screen and file
// (Form1Settings.cpp), title strip and sound (Form1Chrome.cpp), closing (Form1Close.cpp).
// The state of the flow and its waits live in GameFlow, the board's places in
// BoardGeometry, the drag in TitleDrag.
class TForm1 : public QWidget, private quorvex::BoardPainter, private FlowView {
    Q_OBJECT
public:
    // `player` stays owned by the caller; null plays nothing.
    explicit TForm1(quorvex::SoundPlayer* player = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    quorvex::Game game;  // settings, grid, row and column: the rules' state

    // --- controls, in the order of the window's design ---
    TPanel* Panel1;  // the title strip: caption, drag, the three image buttons
    TImage* sm;      // the program's motif; its hint is the version text
    TImage* laut;    // the sound switch: "an" or "aus"
    TImage* min;     // minimise
    TImage* aus;     // close
    TImage* hig;     // the board canvas: whatever stays once placed is painted into it
    TLabel* Label8;  // "Quorvex", the settings screen's title
    TImage* Image1;  // the rules picture of the settings screen
    TLabel* Label2;  // the heading "Einstellungen"
    TImage *r8, *r6, *r4, *rd, *r12;  // option marks: 8, 6, 4 colours, duplicates, 11 rows
    TLabel *l8, *l6, *l4, *ld, *l12;  // their labels; a press on a label acts like one on its mark
    TLabel* Label3;                   // " Schwierigkeitsgrad: "
    TLabel* Label6;                   // the difficulty number
    TLabel* Label4;                   // " (1...20)", centred under Label3
    TXButton* XButton3;               // "&Weiter": from the settings screen to the board
    TXButton* XButton1;               // the game button: "&Start", "&Abbruch" or "&Neu"
    TXButton* XButton2;               // "&Einstellungen": back to the settings screen
    TImage* deckel;                   // the lid over the code
    TImage *rot, *aqua, *blau, *gelb, *gruen, *lila, *grau, *braun;  // palette pegs; Tag: colour
    TLabel* Label5;                                                  // "Spielsteine anklicken"
    TImage *pfeil, *pfeil2;     // the arrows left and right of the current row
    TLabel* Label7;             // "doppelte Farbe ist erlaubt"
    TImage *smil, *no, *frage;  // faces beside the code: won; lost or given up; code hidden
    TImage* herz;               // the heart of a win, with "Gewonnen"
    TLabel* gewonnen;
    TImage* kopf;  // the skull of a loss, with "Verloren"
    TLabel* verloren;
    TImage *schluss, *schlussf;                     // frames around the code: won, lost
    TImage *leucht1, *leucht2, *leucht3, *leucht4;  // glow rings around the winning row
    TLabel* Label1;                                 // "NUV-Software Version 1.2"

    FormTimer Timer1;  // the window's one timer; its phase is flow.phase()
    // lauf, akt, slp, the game number, the timer's phase, the waits
    GameFlow flow{Timer1, *this};

    // --- values computed at creation ---
    WorkBitmap bm;  // the work bitmap each drawing step loads its picture into
    int h = 0;      // height of the hole picture "gr"
    QRgb c = 0;     // board colour: the top-left pixel of "gr"
    int unten = 0;  // the board frame's lower edge with 12 rows
    QByteArray doku;  // the settings file's path, its bytes; empty without a documents folder
    int fpo = 0;    // left edge where the slide-in ends
    int llp = 0;    // left edge during the slide-in
    int restTop = 0;  // top edge the program chose: the slide-in keeps the window on it

    BoardGeometry board;  // st, karr, parr, ziel, li, agw, ag, dcklo, dcklu
    TitleDrag drag;       // isdown, diffw, diffs

    // The sounds sound() plays, and its two modes: wait until the sound has ended, or
    // return at once.
    using Sound = quorvex::Sound;
    using Wait = quorvex::Wait;

    // The window's size as its creation makes it, before it exists.
    static QSize windowSize();

    // Moves the window to `p`. Qt's X11 platform restores a minimised window that is moved,
    // so a minimised window only keeps `p` and goes there when it is restored. A window minimised
    // while it slides unmanaged (no window manager takes it) goes from the screen and slides on
    // unseen.
    void moveTo(QPoint p);
    // Where the window stands, or where it will stand once it is restored.
    QPoint placed() const { return owedPlace_.value_or(pos()); }

    // The palette peg of each colour index.
    std::array<TImage*, quorvex::kColourCount> pegs() const;

    // --- screens ---
    void visv(bool b);  // the settings screen when b, else the board screen; moves the focus
    void visi(bool b);  // the palette pegs of the colour count
    void lbl5(bool b);  // the hint "Spielsteine anklicken" and the two arrows
    // Fills the whole picture `Img` with the tiled bitmap `s`.
    void makehig(TImage* Img, const QString& s);

    // --- board ---
    void teil2();          // builds the board for the settings: buttons, palette, frames, holes
    void gitterg();        // the hole table st
    void gitterk();        // the key-hole table karr
    void posi();           // puts the palette pegs on their places
    void kreise();         // the palette's rings
    void leerg();          // empties the holes, shows the question face, resets the rules' board
    void leerk();          // empties the key holes
    void makeziel();       // ziel becomes the next free hole
    void leuchtv(bool b);  // the glow rings
    void wo();             // a win: glow rings around the row, heart and "Gewonnen"

    // --- settings screen and file ---
    void lesen();         // reads the settings file and shows what it holds
    void speichern();     // writes the settings file
    void einstellen();    // the five marks show the settings
    void Status(bool b);  // shows the difficulty number; b: with the tick of a change
    void bei864(int i);   // colour count i, on the settings screen only
    void dopp();          // switches duplicates, on the settings screen only
    void b12();           // switches between 12 and 11 rows, on the settings screen only
    // Presses on an option mark or its label, with any mouse button.
    void r8MouseDown() { bei864(8); }
    void r6MouseDown() { bei864(6); }
    void r4MouseDown() { bei864(4); }
    void rdMouseDown() { dopp(); }
    void r12MouseDown() { b12(); }

    // --- chrome and sound ---
    // Plays the sound `was`, waiting until its end (Wait::UntilEnd) or returning at once
    // (Wait::No). Nothing happens while sound is off.
    void sound(Sound was, Wait wie);
    void anzeige();  // laut shows "an" or "aus" for the sound switch
    void tonup();    // switches sound; the tick is heard only when it comes on
    void minimi();   // ticks, then minimises the program
    // Application events: the title strip follows the program's activation; a restore
    // from the minimised state ticks; hints show 15 pixels lower than Qt puts them.
    void myActivate();
    void mydeActivate();
    void myRestore();
    // The title strip: a press starts a drag, moves carry it (and keep the question
    // centred), a release ends it.
    void Panel1MouseDown(QPoint pointer);
    void Panel1MouseMove(QPoint pointer);
    void Panel1MouseUp();
    // The image buttons: a press shows them pressed; releases switch sound, minimise, close.
    void ausMouseDown(TImage* img);
    void lautMouseUp();
    void ausMouseUp(TImage* img);
    // A strip image pressed in whose release the window never got (it was minimised while
    // the button was down) goes back to its place, without doing what the release would.
    void releasePressedIn();

    // --- game flow ---
    QPoint merk;                  // palette place of the sliding peg
    void XButton1Click();         // starts a game, or asks and gives it up
    void XButton2Click();         // asks during a game, then the settings screen
    void XButton3Click();         // from the settings screen to a new board
    void myMouseUp(TImage* peg);  // a release on a palette peg: it slides into the next hole
    // The digit key of colour index `colour` + 1 on the board: as a click on that colour's peg.
    void placeByKey(int colour);
    // Slides the peg into the hole at `wohin` and places it; win and loss show here.
    void rutsch(TImage* Sender, QPoint wohin);
    void x1();      // the game button becomes "&Neu"
    void kursor();  // brings the cursor shape up to date with what moved under the pointer
    // Handles one typed character; true when it was a command of this window.
    bool FormKeyPress(QChar key);
    // Activated with the question open and the pointer below the strip: back to the question.
    void FormActivate();
    // True when the running game may be given up (or none runs).
    bool abbruch();
    // The abort question opens: the game buttons are off, the close image's hint loses its key.
    void questionOpens();
    // The abort question has closed: the game buttons work again, unless the lid is
    // still dropping (they come back when it is down).
    void dialogClosed();

    // --- closing; these flags are written only by Form1Close.cpp ---
    bool eingeleitet = false;  // the farewell and the slide-out have started
    bool durch = false;        // settings saved and work bitmap freed
    bool beiende = false;      // the program ends after a change of the display settings
    // Whether the close may go on: not while the player keeps a running game.
    bool FormCloseQuery();
    // Farewell sound, a short pause, the slide-out to the left.
    void FormClose();
    // Saves the settings; runs once, when the window goes.
    void FormDestroy();
    // The session around the program goes (a termination signal, the window destroyed from
    // outside): saves the settings and leaves every loop at once, without farewell or
    // slide-out.
    void endNow();
    // The display settings changed: hide, tell the player, end.
    void WMDisplayChange();

protected:
    // The main window's close ends the message loop.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void buildDesign();
    // Reads, once the events queued now have been handled, the pictures kept for later: those
    // on screen, or all of them.
    void readPicturesSoon(bool onScreenOnly);
    void Timer1Timer();  // one step of the slide-in: 40 pixels to the right
    void myTimer();      // one step of the lid drop: 4 pixels down
    void rausTimer();    // one step of the slide-out: 40 pixels to the left

    // Paints `picture` into the board surface at (x, y), leaving out `key` when given.
    void drawOnBoard(int x, int y, const QImage& picture, const QImage& detail, bool transparent,
                     QRgb key);
    void drawWork(int x, int y);

    // FlowView: one tick of Timer1 in each phase.
    void slideInStep() override { Timer1Timer(); }
    void lidDropStep() override { myTimer(); }
    void slideOutStep() override { rausTimer(); }

    // BoardPainter
    void paintCodePeg(int column, int colour) override;
    void prepareDots(Dot dot) override;
    void paintDot(int row, int splt, int ys) override;

    // During the farewell and the slide-out only the title strip and the keys T and M act.
    bool keptOutWhileClosing(QObject* watched, QEvent* event) const;

    // Rings in light red the pegs of the last played row that differ from the code.
    void markWrongPegs();
    // Esc, the close image and the window system's close: each reaches the close query,
    // also one that arrives while an earlier one waits for the question's answer.
    void requestClose();

    void hookFlow();
    void hookChrome();
    void hookSettings();
    void watchDisplay();
    // The steps of a slide, 25 ms each; false when the peg's game ended on the way.
    bool slide(TImage* Sender, QPoint wohin);
    // The end of a game: "&Neu", the lid open over the code, `face` shown, palette gone.
    void gameOver(TImage* face);
    void endLidDrop();

    quorvex::SoundPlayer* player_;
    bool closeQueryWaits_ = false;     // the close handler waits for the question's answer
    bool closeGranted_ = false;        // a later request closed that question: close
    std::optional<QPoint> owedPlace_;  // where moveTo() put the window while it was minimised
    std::optional<QPoint> ownPlace_;   // where the program itself last put the window
    bool onScreen_ = false;            // the window has been mapped: the slide-in's ticks count
    // Where the window manager keeps a managed window on the screen, the window slides
    // unmanaged (see platform/WindowCarrier.h): decided as it is first shown.
    bool slidesUnmanaged_ = false;
    bool unmanaged_ = false;  // the window is unmanaged now: sliding in or out
    // The still picture of the window that stands at its place while it changes hands.
    std::unique_ptr<quorvex::carrier::Cover> cover_;  // made as it is first shown
    // Shows the cover with the window's picture at its place.
    void showCover();
    // The slide-in has ended unmanaged: the window goes to the window manager at its rest place.
    void handOverAtRest();
    // The farewell pause of `pauseMs` where the window slides out unmanaged: the window is
    // withdrawn from the window manager and mapped unmanaged at its place while a cover stands
    // there. False where it slides managed (or unseen): then nothing has happened.
    bool carryOut(int pauseMs);
    TImage* pressedIn_ = nullptr;      // the strip image pressed in, until its release
};
