/*
 * Builds a frameless window of fixed size and quits the application when it is closed.
 */
#include "ui/TForm1.h"

#include "ui/Forms.h"

#include <QCloseEvent>
#include <QCoreApplication>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form1"));
    resize(676, 890);
    setPalette(QPalette(QColor(187, 103, 11)));
    setAutoFillBackground(true);
    // Comes last: its fixed 565 by 900 replaces the size set above.
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    setFixedSize(565, 900);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    event->accept();
    QCoreApplication::quit();
}
