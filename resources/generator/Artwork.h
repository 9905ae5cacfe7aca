#pragma once

#include <QImage>
#include <QPoint>

// Every picture of the program, each made from scratch at its final size.
namespace resgen {

// Board pieces, shown on the board colour.
QImage hole();                   // "gr" 27 x 25, opaque
QImage keyHole();                // "kl" 20 x 19, opaque
QImage rightPlaceDot();          // "sw" 16 x 16, key blue
QImage otherPlaceDot();          // "ws" 16 x 16, key blue
QImage dotArt(bool rightPlace);  // either dot with alpha, for other grounds
enum class Frame { Row, Won, Lost };
QImage rowFrame(Frame kind);  // "ra", schluss, schlussf: 237 x 49
QImage glowRing();            // leucht1..4: 41 x 36, key green
QImage lid();                 // deckel: 237 x 53, key white
QImage peg(int colour);       // colour index 0..7: 22 x 22, key green

// Faces and end pictures.
QImage smiley();    // smil 41 x 41, key blue
QImage worried();   // no 41 x 41, key blue
QImage question();  // frage 41 x 41, key blue
QImage heart();     // herz 139 x 119, key tan
QImage skull();     // kopf 85 x 123, key orange

// Marks and the title strip.
QImage optionMark(bool on);      // "oben"/"unten" 23 x 23, key yellow
QImage soundButton(bool on);     // "an"/"aus" 25 x 25, key white
QImage minimiseButton();         // min 25 x 25, key #663333
QImage closeButton();            // aus 25 x 25, key #663333
QImage closeButtonArt();         // the same with alpha, for other grounds
QImage emblem();                 // sm 32 x 32, white ground, green frame
QImage arrow(bool pointsRight);  // pfeil/pfeil2 13 x 26, key yellow
QImage iconImage(int size);      // MAINICON motif with alpha
QByteArray iconSvg(int size);    // the same motif drawn as SVG, `size` units square

// Textures.
QImage parchmentTile();  // "hig" 100 x 100, Indexed8 with 34 colours
QImage grainTile();      // "hign" 100 x 100

// Pictures with text (fonts must be registered first).
QImage rulesPicture();   // Form1 Image1 428 x 275
QImage noticePicture();  // Form2 Image1 395 x 154

// Cursors, ARGB 32 x 32.
QImage handCursor();
QImage arrowCursor();
inline constexpr QPoint kHandHotspot{12, 1};
inline constexpr QPoint kArrowHotspot{5, 1};

}  // namespace resgen
