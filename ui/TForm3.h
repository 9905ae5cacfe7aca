#pragma once

#include <QWidget>

#include <functional>

class GameFlow;
class TForm1;
class TImage;
class TLabel;
class TXButton;

// The question "Spiel abbrechen?" asked before a running game is given up. Not modal: ask()
// shows it and waits, processing events, until it is hidden again. A dialog of the main
// window, which it belongs to.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(TForm1* owner);

    TImage* Image1;      // the orange background
    TLabel* Label1;      // "Spiel abbrechen?"
    TXButton* XButton1;  // "&Ja", the default button
    TXButton* XButton2;  // "&Nein"

    // Asks and waits for the answer: true to give the game up. A question closed without an
    // answer means no; while `ending()` holds (the program ends after a change of the display
    // settings) it closes at once and answers yes.
    bool ask(GameFlow& flow, const std::function<bool()>& ending);

    // The release of one of the main window's strip images: `closeImage` for the close image.
    void releasedOnStrip(bool closeImage);
    // The close image asks the main window to close.
    void closeStarts() { schon = true; }
    // The board is built anew: no question comes from the close image.
    void settingsLeft() { doch = false; }

    bool askedByCloseImage() const { return doch; }
    bool closeUnderWay() const { return schon; }

    // Centres the dialog over the main window.
    void mitte();
    // The palette pegs of the main window show cursor `i`.
    void ks(int i);
    // The answer no.
    void raus();
    void XButton1Click();
    void XButton2Click();

signals:
    void hidden();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    bool FormKeyPress(QChar key);

    TForm1* owner_;
    bool ende = false;   // the last answer: true = give the game up
    bool doch = false;   // the current question came from the close image
    bool schon = false;  // a close by the close image is under way
};
