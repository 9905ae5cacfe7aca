#pragma once

#include <QWidget>

class TImage;

// The notice shown before the program ends after a change of the display settings: one
// picture that carries the whole message; a click anywhere on it closes it.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    TImage* Image1;

    // Shows the notice centred on the screen, above other windows, and returns once it has
    // been clicked away.
    void showModal();

    bool showingModal() const { return modal_; }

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
