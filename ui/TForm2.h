#pragma once

#include <QWidget>

class TImage;

// The notice shown before the program ends after a change of the display settings: one
// picture that carries the whole message; a click anywhere on it closes it. A dialog of the
// main window.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    TImage* Image1;  // the notice picture; a click anywhere on it closes the window

    // Shows the notice centred on the screen, above other windows, and returns once it has
    // been clicked away.
    void showModal();

signals:
    void closedNow();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void Image1Click();

    bool modal_ = false;
};
