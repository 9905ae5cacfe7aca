#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <array>

#include "game/BoardPainter.h"
#include "game/Game.h"
#include "ui/FormTimer.h"

class TImage;
class TLabel;
class TPanel;
class TXButton;

namespace quorvex {
class SoundPlayer;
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
// Its methods are spread over files by concern: construction (Form1Create.cpp), the board
// (Form1Board.cpp), the game flow (Form1Flow.cpp), settings (Form1Settings.cpp), title strip
// and sound (Form1Chrome.cpp).
class TForm1 : public QWidget, private quorvex::BoardPainter {
    Q_OBJECT
public:
    // `player` stays owned by the caller; null plays nothing.
    explicit TForm1(quorvex::SoundPlayer* player = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    quorvex::Game game;

    // --- controls, in the order of the window's design ---
    TPanel* Panel1;
    TImage* sm;
    TImage* laut;
    TImage* min;
    TImage* aus;
    TImage* hig;
    TLabel* Label8;
    TImage* Image1;
    TLabel* Label2;
    TImage *r8, *r6, *r4, *rd, *r12;
    TLabel *l8, *l6, *l4, *ld, *l12;
    TLabel* Label3;
    TLabel* Label6;
    TLabel* Label4;
    TXButton* XButton3;
    TXButton* XButton1;
    TXButton* XButton2;
    TImage* deckel;
    TImage *rot, *aqua, *blau, *gelb, *gruen, *lila, *grau, *braun;
    TLabel* Label5;
    TImage *pfeil, *pfeil2;
    TLabel* Label7;
    TImage *smil, *no, *frage;
    TImage* herz;
    TLabel* gewonnen;
    TImage* kopf;
    TLabel* verloren;
    TImage *schluss, *schlussf;
    TImage *leucht1, *leucht2, *leucht3, *leucht4;
    TLabel* Label1;

    FormTimer Timer1;

    // --- values computed at creation ---
    WorkBitmap bm;
    int h = 0;      // height of the hole picture "gr"
    QRgb c = 0;     // board colour: the top-left pixel of "gr"
    int unten = 0;  // lower board line with 12 rows
    QString doku;   // settings file path
    int fpo = 0;    // left edge where the slide-in ends
    int llp = 0;    // left edge during the slide-in

    // --- board tables (board-surface coordinates unless noted) ---
    std::array<std::array<QPoint, quorvex::kRows>, 4> st{};       // st[col][row]: holes
    std::array<std::array<std::array<QPoint, 2>, 2>, 12> karr{};  // karr[row-1][X][Y]: key holes
    std::array<QPoint, 8> parr{};                                 // palette places (window)
    QPoint ziel;  // where the next placed peg comes to rest (window)
    int li = 0, agw = 0, ag = 0;
    int dcklo = 0, dcklu = 0;  // lid top when open and when closed

    // The code row of the board shows the code of this game (hidden under the lid or not).
    bool codeDrawn = false;

    // The window's size as its creation makes it, before it exists.
    static QSize windowSize();

    // The palette peg of each colour index.
    std::array<TImage*, quorvex::kColourCount> pegs() const;

    // --- construction and screens ---
    void visv(bool b);
    void visi(bool b);
    void lbl5(bool b);
    void makehig(TImage* Img, const QString& s);

    // --- board ---
    void teil2();
    void gitterg();
    void gitterk();
    void posi();
    void kreise();
    void leerg();
    void leerk();
    void makeziel();
    void leuchtv(bool b);
    void wo();
    // Rings in light red the pegs of the last played row that differ from the code.
    void markWrongPegs();

    // --- settings screen ---
    void lesen();
    void einstellen();
    void Status(bool b);

    // --- chrome and sound ---
    // Plays the named sound; `wie` 0 waits for its end, 1 returns at once. A null name
    // stops what plays. Nothing happens while sound is off.
    void sound(const QString* was, int wie);
    void sound(const QString& was, int wie) { sound(&was, wie); }
    void anzeige();
    void tonup();
    void minimi();
    // Application events: the title strip follows the program's activation; a restore
    // from the minimised state ticks; hints show 15 pixels lower than Qt puts them.
    void myActivate();
    void mydeActivate();
    void myRestore();

    // --- title strip: dragging the window, the three image buttons ---
    bool isdown = false;  // a press on the strip is in progress
    int diffw = 0;        // pointer minus window left at the press (screen pixels)
    int diffs = 0;        // pointer minus window top at the press
    void Panel1MouseDown();
    void Panel1MouseMove();
    void Panel1MouseUp();
    void ausMouseDown(TImage* img);
    void lautMouseUp();
    void ausMouseUp(TImage* img);

    // --- closing ---
    bool eingeleitet = false;  // the farewell and the slide-out have started
    bool durch = false;        // settings saved and work bitmap freed
    // Whether the close may go on: not while the player keeps a running game.
    bool FormCloseQuery();
    // Esc, the close image and the window system's close: each reaches the close query,
    // also one that arrives while an earlier one waits for the question's answer.
    void requestClose();
    // Farewell sound, a short pause, the slide-out to the left.
    void FormClose();
    void rausTimer();
    // Saves the settings; runs once, when the window goes.
    void FormDestroy();
    // The session around the program goes (a termination signal, the window destroyed from
    // outside): saves the settings and leaves every loop at once, without farewell or
    // slide-out.
    void endNow();
    // The display settings changed: hide, tell the player, end.
    void WMDisplayChange();
    void speichern();

    // --- settings changes ---
    void bei864(int i);
    void dopp();
    void b12();
    // Presses on an option mark or its label, with any mouse button.
    void r8MouseDown() { bei864(8); }
    void r6MouseDown() { bei864(6); }
    void r4MouseDown() { bei864(4); }
    void rdMouseDown() { dopp(); }
    void r12MouseDown() { b12(); }

    // --- game flow ---
    bool lauf = false;     // a game runs: from the start click until win, loss or abort
    bool akt = false;      // a peg is sliding
    int slp = 1;           // pause before the lid drop, ms
    QPoint merk;           // palette place of the sliding peg
    bool beiende = false;  // the program ends after a change of the display settings

    void XButton1Click();
    void XButton2Click();
    void XButton3Click();
    void myMouseUp(TImage* peg);
    void rutsch(TImage* Sender, QPoint wohin);
    void x1();
    void kursor();
    // Handles one typed character; true when it was a command of this window.
    bool FormKeyPress(QChar key);
    void FormActivate();
    // True when the running game may be given up (or none runs).
    bool abbruch();
    // The abort question has closed: the game buttons work again, unless the lid is
    // still dropping (they come back when it is down).
    void dialogClosed();

protected:
    // The main window's close ends the message loop.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void buildDesign();
    void Timer1Timer();
    void myTimer();

    // Paints `picture` into the board surface at (x, y), leaving out `key` when given.
    void drawOnBoard(int x, int y, const QImage& picture, const QImage& detail, bool transparent,
                     QRgb key);
    void drawWork(int x, int y);

    // BoardPainter
    void paintCodePeg(int column, int colour) override;
    void prepareDots(Dot dot) override;
    void paintDot(int row, int splt, int ys) override;

    // During the farewell and the slide-out only the title strip and the keys T and M act.
    bool keptOutWhileClosing(QObject* watched, QEvent* event) const;

    void hookFlow();
    void hookChrome();
    void hookSettings();
    void watchDisplay();
    // A slide or lid drop that started in game `game` has lost its game.
    bool stale(int gameNumber) const;
    void endLidDrop();

    quorvex::SoundPlayer* player_;
    int gameNumber_ = 0;     // counts games; a new start, an abort and the settings screen raise it
    bool slidingIn_ = true;  // the window's slide-in runs
    bool lidDropping_ = false;
    bool closeQueryWaits_ = false;  // the close handler waits for the question's answer
    bool closeGranted_ = false;     // a later request closed that question: close
};
