#pragma once

#include <QWidget>

// The main window.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

protected:
    // The main window's close ends the message loop.
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
};
