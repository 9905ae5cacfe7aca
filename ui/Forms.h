#pragma once

class TForm1;
class TForm2;
class TForm3;

// The three windows, created in this order at start-up; they reach each other through these.
extern TForm1* Form1;
extern TForm2* Form2;
extern TForm3* Form3;
