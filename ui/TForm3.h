#pragma once

#include <QWidget>

class TImage;
class TLabel;
class TXButton;

// The answer of the abort question and the flags around it, shared with the main window.
namespace Unit3 {
inline bool ende = false;   // the last answer: true = give the game up
inline bool doch = false;   // the current question came from the close image
inline bool schon = false;  // a close by the close image is under way
}  // namespace Unit3

// The question "Spiel abbrechen?" asked before a running game is given up. Not modal: the
// asking routine waits, processing events, until this window is hidden again.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    TImage* Image1;
    TLabel* Label1;
    TXButton* XButton1;
    TXButton* XButton2;

    void mitte();
    void ks(int i);
    void raus();
    void XButton1Click();
    void XButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    bool FormKeyPress(QChar key);
};
