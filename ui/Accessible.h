#pragma once

#include <QString>

class TForm1;

// What assistive technology (a screen reader through Qt's AT-SPI bridge) learns of the
// windows: a name and a role for every control the player acts on, and the board as text.
//
// - the option marks are radio buttons (colour count) and check boxes (duplicates, 11 rows),
//   named by the text of their line and checked as the settings are;
// - the palette pegs are buttons named by their colour ("rot", "grün"), their digit key
//   ("1" for rot, in colour order) as their shortcut;
// - the title strip's pictures are buttons named by their hint, the key as their shortcut;
// - the board lists each completed row with its pegs and dots, the row being filled, and
//   the result with the code once the lid is open;
// - the abort question is a dialog named by its question; the display-change notice an alert
//   named by its text, its picture a button that closes it.
// Pictures, labels and buttons can also be pressed through the interface: the press acts as
// a click of the left mouse button would, and like the mouse it reaches no hidden picture.
namespace quorvex::access {

// Registers the interfaces of the program's own controls; call once before any window.
void install();

// The German name of colour index `colour` (0..7).
QString colourName(int colour);

// The board's lines as a screen reader reads them: one per completed row ("Reihe 3: rot,
// blau, gelb, grün – 2 grün, 1 gelb"), one for the row being filled, one for the result.
QStringList boardLines(const TForm1& form);

// The board's pegs, dots or result changed: tells assistive technology what is new.
void boardChanged(TForm1* form);
// The settings or the sound switch changed: the marks' and the sound button's checked state.
void settingsChanged(TForm1* form);

}  // namespace quorvex::access
