#pragma once

class TForm1;
class TForm2;
class TForm3;

namespace quorvex {
class SoundPlayer;
}

// The three windows, created in this order at start-up and owned here; they reach each other
// through these, which only createForms and destroyForms set.
extern TForm1* Form1;
extern TForm2* Form2;
extern TForm3* Form3;

// Creates the main window (playing through `player`, which stays the caller's), the notice
// and the abort dialog, in this order; all hidden.
void createForms(quorvex::SoundPlayer* player);
void destroyForms();
