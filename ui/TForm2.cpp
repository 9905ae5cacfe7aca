#include "ui/TForm2.h"

#include "ui/Captions.h"
#include "ui/Forms.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    Form2 = this;
    setObjectName(QStringLiteral("Form2"));
    setFixedSize(395, 154);
    FormCreate();
}

void TForm2::FormCreate()
{
    setWindowTitle(quorvex::kAppTitle);
}
