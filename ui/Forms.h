#pragma once

class TForm1;
class TForm2;
class TForm3;

namespace quorvex {
class SoundPlayer;
}

// The three windows, owned here; they reach each other through these, which only
// createForms, noticeWindow and destroyForms set. The notice of a change of the display
// settings is made only when it is first needed: until then Form2 is null.
extern TForm1* Form1;
extern TForm2* Form2;
extern TForm3* Form3;

// Creates the main window (playing through `player`, which stays the caller's) and the abort
// dialog, in this order; both hidden.
void createForms(quorvex::SoundPlayer* player);
// The same in two steps, so that the program can show the main window before it makes the
// dialog: the main window, then the dialog (before the event loop runs, which is when
// anything may ask for it).
void createMainWindow(quorvex::SoundPlayer* player);
void createQuestion();
// The notice, made (hidden) on the first call; null without a main window.
TForm2* noticeWindow();
void destroyForms();
