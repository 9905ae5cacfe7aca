#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPushButton>
#include <QRect>
#include <QRgb>
#include <array>

class QKeyEvent;

// The program's own push button: a rounded button filled with a colour gradient, thin frame
// lines for hover, press, focus and default state, and a centred caption. Behaviour (focus,
// click, accelerator letter, tab order) is QPushButton's; only the look is replaced.
//
// Use in a window: create the TXButtons as its children, set the caption with setText, the
// font with setFont and the caption colour with setFontColor, and call setDefault(true) on the
// button that Enter presses while no push button has the focus. Enter (or Return) then presses
// the focused TXButton, else that default one; each TXButton's Fdef shows which one it is now.
// Alt+letter clicks at once; plain letters are left to the window. clicked() is emitted after
// the button has dropped its pressed look.

// A fixed underlying type: a value outside the list, as a stored property may hold, is a
// valid value of the type and falls back to xbtnGray where it is used.
enum TXShading : int {
    xbtnBlue,
    xbtnBrown,
    xbtnGray,
    xbtnGreen,
    xbtnOrange,
    xbtnPurple,
    xbtnRed,
    xbtnYellow
};
enum TXDirection { xbtnHorizontal, xbtnVertical };

// One colour as red (0), green (1) and blue (2), each 0..255.
using TXArray = std::array<int, 3>;

// Colour of gradient line `line` of 0..n running from `top` (line 0) to `bottom` (line n).
// Each component is rounded to the nearest integer with exact halves going to the even
// neighbour. n must be above 0.
TXArray xbtnGradientColour(const TXArray& top, const TXArray& bottom, int line, int n);
// The same at a point between lines (0 <= line <= n), for a device finer than the button's
// pixels; at a whole `line` exactly the colour of that line.
TXArray xbtnGradientColourAt(const TXArray& top, const TXArray& bottom, double line, int n);

// The caption as drawn: the first '&' is removed unless it is the caption's last character.
QString xbtnDisplayText(const QString& caption);

// The properties a window stores for a button, in the order in which they are applied when a
// button is built from them. An invalid `Color` or `Bounds` means "not stored".
struct TXButtonProps {
    QRect Bounds;
    QString Caption;
    QColor Color;
    bool ParentColor = true;
    bool TextMoving = true;
    TXShading Shading = xbtnGray;
    bool Bright = true;
    TXDirection Kind = xbtnHorizontal;
    bool FocusFrame = true;
    bool CaptureFrame = true;
    bool DefaultFrames = true;
};

// The six frame colours of the current shading (or of the fixed set).
struct TXFrameColours {
    QRgb Rh, Rm, Rd;     // focus frame: light line, middle rectangle, dark line
    QRgb RCh, RCm, RCd;  // capture frame: light line, middle rectangle and strokes, dark line
};

class TXButton : public QPushButton {
    Q_OBJECT
public:
    // A new button: 75 x 25, at least 10 x 10, black caption font, xbtnGray, fixed frame set.
    explicit TXButton(QWidget* parent = nullptr);
    // A button built from stored properties. Its stored Kind does not exchange width and
    // height: the stored Bounds (or the default size) are kept.
    explicit TXButton(const TXButtonProps& stored, QWidget* parent = nullptr);
    ~TXButton() override;

    // Colour of the four corner squares. Setting it clears ParentColor.
    QColor Color() const { return FColor; }
    void setColor(const QColor& c);
    // While set, Color follows the parent's background colour (its palette's Window role).
    bool ParentColor() const { return FParentColor; }
    void setParentColor(bool b);

    bool TextMoving() const { return FTM; }
    void setFTM(bool b);
    TXShading Shading() const { return FShd; }
    void setshd(TXShading s);
    bool Bright() const { return FBright; }
    void setBright(bool b);
    TXDirection Kind() const { return FDrct; }
    void setDirection(TXDirection d);
    bool FocusFrame() const { return FFRect; }
    void setFFRect(bool b);
    bool CaptureFrame() const { return FCRect; }
    void setFCRect(bool b);
    bool DefaultFrames() const { return Fstand; }
    void setStand(bool b);

    // The caption colour. It is the palette's ButtonText role of this button; setting it (or
    // the palette) reaches the off-screen canvas like a change of the font.
    QColor fontColor() const;
    void setFontColor(const QColor& c);

    // Marks this button as its window's default button: the one Enter presses while no push
    // button has the focus. Hides QPushButton::setDefault, which it calls, so that the whole
    // window's Enter target (and every button's look) is brought up to date at once.
    void setDefault(bool enable);
    // The button that Enter presses now in `window`: the focused TXButton, or when no push
    // button has the focus the window's default TXButton; nullptr when there is none.
    static TXButton* enterTarget(QWidget* window);

    // Gradient colour (FCol2) and frame colours of the current settings.
    TXArray shadingColour() const { return FCol2; }
    TXFrameColours frameColours() const { return {FRh, FRm, FRd, FRCh, FRCm, FRCd}; }
    // The caption font and its angle as the off-screen canvas holds them.
    QFont canvasFont() const { return FBmFont; }
    int canvasFontAngle() const { return FBmFontAngle; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void nextCheckState() override;

private:
    friend class TXButtonWindowKeys;

    void faerben();
    void faerbenF();
    void faerbenR();
    static int dunkel(int component);
    void RotateFont();
    void prfFont();
    void SetFont();
    void readProperties(const TXButtonProps& stored);
    void takeParentColor();

    void MEnter();
    void MLeave();
    void Capchg();
    void MouseDown();
    void MouseUp();
    void Click();
    void hoch();
    void SetButtonStyle(bool ADefault);
    static void updateWindowButtons(QWidget* window);
    static void watchFocus();
    static bool isEnterKey(const QKeyEvent* key);

    void zeichnebutton();
    void DrawGradient(const TXArray& top, const TXArray& bottom);
    void drwtxt(const QString& text, int tw, int th, int i);
    void striche(QRgb r, int v);
    void rahmen(QRgb r1, QRgb r2, QRgb r3, QRgb r4);

    QImage FBm;
    // The canvas font of FBm: a copy of the control's font, turned by FBmFontAngle tenths of a
    // degree counter-clockwise, drawn in FBmFontColor.
    QFont FBmFont;
    int FBmFontAngle = 0;
    QColor FBmFontColor = Qt::black;

    TXShading FShd = xbtnGray;
    int FWinkel = 0;
    TXDirection FDrct = xbtnHorizontal;
    TXArray FCol1{255, 255, 255};
    TXArray FCol2{191, 191, 191};
    TXArray FCol3{176, 176, 176};
    QRgb FRh = 0, FRd = 0, FRm = 0;
    QRgb FRCh = 0, FRCd = 0, FRCm = 0;
    bool Fdis = false;
    bool Ffoc = false;
    bool FFRect = true;
    bool FCRect = true;
    bool FTM = true;
    bool Fdown = false;
    bool FMerk = false;
    bool FCapt = false;
    bool Fdef = false;
    bool FDrin = false;
    bool Fstand = true;
    bool FBright = true;

    QColor FColor{255, 255, 255};
    bool FParentColor = true;
    // True while stored properties are applied (a stored Kind keeps the stored size).
    bool FReading = false;
};
