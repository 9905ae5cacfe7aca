#include "ui/TForm3.h"

#include "ui/Captions.h"
#include "ui/Forms.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form3"));
    setFixedSize(214, 141);
    setPalette(QPalette(QColor(187, 103, 11)));
    setAutoFillBackground(true);
    FormCreate();
}

void TForm3::FormCreate()
{
    setWindowTitle(quorvex::kAppTitle);
}
