#pragma once

#include <QColor>

// The colours and measures the windows share, in one place.
namespace quorvex::design {

// Colours by their design names.
inline const QColor kMaroon(128, 0, 0);           // the title strip while active; captions
inline const QColor kGrey(128, 128, 128);         // the title strip while inactive
inline const QColor kNavy(0, 0, 128);             // "&Start" and "&Neu"
inline const QColor kDarkRed(64, 0, 0);           // headings and option labels
inline const QColor kOlive(113, 89, 9);           // "(1...20)" and the palette hint
inline const QColor kPurple(108, 0, 108);         // "&Einstellungen"
inline const QColor kTan(179, 128, 70);           // "doppelte Farbe ist erlaubt"
inline const QColor kRose(181, 118, 102);         // the version text
inline const QColor kLightRed(255, 128, 128);     // rings around the wrong pegs of a lost game
inline const QColor kPaleYellow(255, 255, 128);   // the question's text
inline const QColor kWindowGround(187, 103, 11);  // the main window and the question
inline const QColor kButtonGround(222, 198, 27);  // behind the main window's buttons

// The title strip's height: a window point lies this far below the board point it covers.
inline constexpr int kStripHeight = 39;

}  // namespace quorvex::design
