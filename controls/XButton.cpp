// Model of the gradient button: construction, colour tables, property setters, fonts.
#include "controls/XButton.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>

namespace {

// Gradient colour of each shading with Bright set, in TXShading order.
constexpr std::array<TXArray, 8> kBrightColours{{
    {197, 197, 255},  // xbtnBlue
    {208, 176, 128},  // xbtnBrown
    {191, 191, 191},  // xbtnGray
    {165, 229, 165},  // xbtnGreen
    {255, 218, 149},  // xbtnOrange
    {232, 187, 232},  // xbtnPurple
    {255, 174, 174},  // xbtnRed
    {216, 216, 153},  // xbtnYellow
}};

// Frame colours of each shading in TXShading order, focus frame first.
const std::array<TXFrameColours, 8> kFrameColours{{
    {qRgb(184, 216, 240), qRgb(160, 190, 236), qRgb(105, 130, 238), qRgb(165, 165, 255),
     qRgb(128, 128, 255), qRgb(80, 80, 232)},  // xbtnBlue
    {qRgb(224, 192, 176), qRgb(192, 160, 160), qRgb(153, 68, 68), qRgb(192, 160, 112),
     qRgb(160, 144, 144), qRgb(128, 80, 80)},  // xbtnBrown
    {qRgb(200, 200, 200), qRgb(180, 180, 180), qRgb(144, 144, 144), qRgb(176, 176, 176),
     qRgb(144, 144, 144), qRgb(102, 102, 102)},  // xbtnGray
    {qRgb(128, 255, 128), qRgb(102, 224, 102), qRgb(0, 192, 0), qRgb(0, 240, 0), qRgb(0, 192, 0),
     qRgb(0, 128, 0)},  // xbtnGreen
    {qRgb(255, 191, 168), qRgb(249, 152, 120), qRgb(240, 117, 8), qRgb(255, 153, 102),
     qRgb(216, 128, 112), qRgb(176, 102, 0)},  // xbtnOrange
    {qRgb(240, 176, 240), qRgb(255, 128, 255), qRgb(192, 34, 192), qRgb(208, 153, 208),
     qRgb(218, 64, 218), qRgb(168, 51, 168)},  // xbtnPurple
    {qRgb(255, 186, 186), qRgb(255, 153, 153), qRgb(240, 51, 51), qRgb(255, 153, 153),
     qRgb(239, 102, 102), qRgb(176, 51, 51)},  // xbtnRed
    {qRgb(224, 224, 0), qRgb(192, 192, 34), qRgb(153, 153, 0), qRgb(192, 192, 0), qRgb(160, 160, 0),
     qRgb(102, 102, 0)},  // xbtnYellow
}};

// The fixed set of DefaultFrames: blue focus frame, orange capture frame.
const TXFrameColours kDefaultFrames{qRgb(184, 216, 240), qRgb(160, 190, 236), qRgb(105, 130, 238),
                                    qRgb(255, 240, 207), qRgb(252, 206, 113), qRgb(229, 151, 0)};

int tableIndex(TXShading s)
{
    return (s >= xbtnBlue && s <= xbtnYellow) ? int(s) : int(xbtnGray);
}

}  // namespace

TXButton::TXButton(QWidget* parent) : QPushButton(parent)
{
    // Enter is handled by the window-wide rule of XButtonInput.cpp, never by QDialog's.
    setAutoDefault(false);
    setFontColor(Qt::black);
    setMinimumSize(10, 10);
    resize(75, 25);
    faerben();
    if (FParentColor) {
        takeParentColor();
    }
    SetFont();
    watchFocus();
}

TXButton::TXButton(const TXButtonProps& stored, QWidget* parent) : TXButton(parent)
{
    readProperties(stored);
}

TXButton::~TXButton() = default;

void TXButton::readProperties(const TXButtonProps& stored)
{
    FReading = true;
    if (stored.Bounds.isValid()) {
        setGeometry(stored.Bounds);
    }
    setText(stored.Caption);
    if (stored.Color.isValid()) {
        setColor(stored.Color);
    }
    setParentColor(stored.ParentColor);
    setFTM(stored.TextMoving);
    setshd(stored.Shading);
    setBright(stored.Bright);
    setDirection(stored.Kind);
    setFFRect(stored.FocusFrame);
    setFCRect(stored.CaptureFrame);
    setStand(stored.DefaultFrames);
    FReading = false;
    if (FParentColor) {
        takeParentColor();
    }
}

void TXButton::faerben()
{
    faerbenF();
    faerbenR();
}

void TXButton::faerbenF()
{
    FCol2 = kBrightColours[tableIndex(FShd)];
    if (!FBright) {
        for (int& c : FCol2) {
            c = dunkel(c);
        }
    }
}

void TXButton::faerbenR()
{
    const TXFrameColours& f = Fstand ? kDefaultFrames : kFrameColours[tableIndex(FShd)];
    FRh = f.Rh;
    FRm = f.Rm;
    FRd = f.Rd;
    FRCh = f.RCh;
    FRCm = f.RCm;
    FRCd = f.RCd;
}

int TXButton::dunkel(int component)
{
    return component > 96 ? component - 96 : 0;
}

void TXButton::setColor(const QColor& c)
{
    if (c == FColor) {
        return;
    }
    FColor = c;
    FParentColor = false;
    update();
}

void TXButton::setParentColor(bool b)
{
    if (b == FParentColor) {
        return;
    }
    FParentColor = b;
    if (b && !FReading) {
        takeParentColor();
    }
}

void TXButton::takeParentColor()
{
    if (parentWidget() == nullptr) {
        return;
    }
    const QColor c = parentWidget()->palette().color(QPalette::Active, QPalette::Window);
    if (c != FColor) {
        FColor = c;
        update();
    }
}

void TXButton::setFTM(bool b)
{
    if (b == FTM) {
        return;
    }
    FTM = b;
    repaint();
}

void TXButton::setshd(TXShading s)
{
    if (s == FShd) {
        return;
    }
    FShd = s;
    faerben();
    repaint();
}

void TXButton::setBright(bool b)
{
    if (b == FBright) {
        return;
    }
    FBright = b;
    faerbenF();
    repaint();
}

void TXButton::setDirection(TXDirection d)
{
    if (d == FDrct) {
        return;
    }
    FDrct = d;
    if (d == xbtnHorizontal) {
        FWinkel = 0;
        FBmFont.setFamily(font().family());  // undoes a fallback of prfFont
    } else {
        FWinkel = 900;
        prfFont();
    }
    // Turned at run time, the button keeps its long side along the caption; built from
    // stored properties it keeps the stored size.
    if (!FReading) {
        resize(height(), width());
    }
    RotateFont();
    repaint();
}

void TXButton::setFFRect(bool b)
{
    if (b == FFRect) {
        return;
    }
    FFRect = b;
    repaint();
}

void TXButton::setFCRect(bool b)
{
    if (b == FCRect) {
        return;
    }
    FCRect = b;
    repaint();
}

void TXButton::setStand(bool b)
{
    if (b == Fstand) {
        return;
    }
    Fstand = b;
    faerbenR();
    repaint();
}

QColor TXButton::fontColor() const
{
    return palette().color(QPalette::Active, QPalette::ButtonText);
}

void TXButton::setFontColor(const QColor& c)
{
    if (c == fontColor() && testAttribute(Qt::WA_SetPalette)) {
        return;
    }
    // Only ButtonText is set on the button's own palette, so the parent's background colour
    // still reaches it (ParentColor).
    QPalette p;
    p.setColor(QPalette::ButtonText, c);
    setPalette(p);
}

void TXButton::RotateFont()
{
    FBmFontAngle = FWinkel;
}

void TXButton::prfFont()
{
    // Only an outline font can be drawn turned; anything else is drawn in Arial.
    const QFontInfo info(FBmFont);
    if (!QFontDatabase::isSmoothlyScalable(info.family(), info.styleName())) {
        FBmFont.setFamily(QStringLiteral("Arial"));
    }
}

void TXButton::SetFont()
{
    FBmFont = font();
    FBmFontAngle = 0;
    FBmFontColor = fontColor();
    if (FDrct == xbtnVertical) {
        prfFont();
        RotateFont();
    }
    repaint();
}

void TXButton::changeEvent(QEvent* e)
{
    QPushButton::changeEvent(e);
    switch (e->type()) {
        case QEvent::FontChange: SetFont(); break;
        case QEvent::PaletteChange:
            if (FParentColor) {
                takeParentColor();
            }
            SetFont();
            break;
        case QEvent::EnabledChange:
            if (!isEnabled() && FMerk) {
                Capchg();
            }
            break;
        default: break;
    }
}
