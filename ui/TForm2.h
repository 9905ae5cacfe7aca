#pragma once

#include <QWidget>

// The notice shown before the program ends after a change of the display settings.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

private:
    void FormCreate();
};
