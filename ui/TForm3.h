#pragma once

#include <QWidget>

// The question "Spiel abbrechen?" asked before a running game is given up.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

private:
    void FormCreate();
};
