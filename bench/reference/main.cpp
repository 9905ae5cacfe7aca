// The floor the program is measured against: a frameless Qt window of the program's size
// that paints one image and does nothing else.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

class Window : public QWidget {
public:
    explicit Window(const QImage& image)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), image_(image)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(565, 900);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(187, 103, 11));
        p.drawImage(0, 0, image_);
    }

private:
    QImage image_;
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Window w(QImage(QStringLiteral(QUORVEX_REFERENCE_IMAGE)));
    w.setWindowTitle(QStringLiteral("reference"));
    w.show();
    return app.exec();
}
