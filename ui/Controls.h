#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "controls/XButton.h"

// A gradient button as a window's design stores it: the looks every button of the program
// shares (text moves when pressed, bright colours, horizontal, capture frame but no focus
// frame, the shading's own frame colours, the hand cursor), applied in their stored order.
TXButton* designedButton(QWidget* parent, const char* name, const QString& caption,
                         const QRect& bounds, TXShading shading, const QColor& ground,
                         const QFont& font, const QColor& fontColour);

// Paints Qt's hint label `tip` as Qt would, at a device pixel ratio below 1, where Qt's own
// painting of it stays unscaled and overflows its window.
class QLabel;
void paintSmallHint(QLabel* tip);

// The picture, label and panel controls the windows are built from.

// A picture: shows its image at its own size; a transparent picture leaves out its key
// colour (the bottom-left pixel unless set), yet takes the mouse over its whole rectangle.
class TImage : public QWidget {
    Q_OBJECT
public:
    TImage(QWidget* parent, const QString& name);

    // Replaces the picture; the control takes the picture's size. `detail` is the same
    // picture at a higher density (device pixel ratio above 1), shown instead of it on a
    // screen that has more than one pixel per pixel; without one the picture itself is shown.
    void setPicture(const QImage& picture, const QImage& detail = QImage());
    // The same, for a picture of `size` that `read` gives (picture and detail): it is read
    // when first shown, drawn on or asked for, or on loadPicture(), whichever comes first.
    void setPictureLater(QSize size, std::function<std::pair<QImage, QImage>()> read);
    void loadPicture();
    const QImage& picture() const
    {
        ready();
        return picture_;
    }
    const QImage& detail() const
    {
        ready();
        return detail_;
    }
    // The pixels, for drawing into; call changed() afterwards with the touched area.
    QImage& canvas()
    {
        ready();
        return picture_;
    }
    // Makes the picture a canvas of `size` filled with `colour`, with a detailed twin at
    // `ratio` device pixels per pixel when that is above 1.
    void setCanvas(QSize size, const QColor& colour, qreal ratio);
    // Fills the whole canvas with `tile` repeated from its top-left corner; its detailed twin
    // with `detailTile` (or, without one, `tile` again).
    // At one device pixel per pixel, a canvas that holds nothing but its fill keeps no pixels
    // of its own: they are made the first time anything draws on them or reads them. Until
    // then the control paints the fill itself, the same pixels.
    void fillTiled(const QImage& tile, const QImage& detailTile);
    // Starts making the pixels of a canvas that holds its fill alone on a thread of their own,
    // for a caller about to wait for something else; they are taken when first needed. Where
    // no thread can be started, or the pixels are not ready kAsideMs after they are needed,
    // they are made on the calling thread instead.
    static constexpr int kAsideMs = 500;
    void makeCanvasAside();
    // Draws on the picture and on its detailed twin alike, in the picture's pixels: `draw`
    // gets a painter for each and whether it is the twin's.
    void paint(const std::function<void(QPainter&, bool detailed)>& draw);
    void changed(const QRect& area);
    void changed() { changed(rect()); }

    void setTransparent(bool on);
    bool transparent() const { return transparent_; }
    void setTransparentColor(QRgb key);
    QRgb keyColor() const;

    int Tag = 0;

signals:
    void mouseDown(Qt::MouseButton button);
    void mouseUp(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Qt delivers the second press of a double click as a double-click event alone.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

private:
    void rebuildShown();
    void take(const QImage& picture, const QImage& detail);
    // Makes the pixels of a canvas that so far holds its fill alone.
    void makeCanvas() const;
    void dropCanvasAside();
    // Reads a picture set for later, or makes a canvas not made yet.
    void ready() const
    {
        if (later_)
            const_cast<TImage*>(this)->loadPicture();
        makeCanvas();
    }

    // A canvas not made yet: its size, ground colour, twin's ratio and tiled fill.
    struct Fill {
        QSize size;
        QColor colour;
        qreal ratio = 1;
        QImage tile;
        QImage detailTile;
        QImage band;  // `tile` repeated across the control, made when first painted
    };
    static std::pair<QImage, QImage> made(const Fill& fill);
    struct Aside;  // pixels being made on a thread of their own

    mutable QImage picture_;
    QImage shown_;  // picture_ with the key colour left out, when transparent
    mutable QImage detail_;
    QImage shownDetail_;
    mutable std::optional<Fill> fill_;
    mutable std::shared_ptr<Aside> aside_;              // pixels being made aside
    std::function<std::pair<QImage, QImage>()> later_;  // reads a picture not read yet
    QColor ground_ = Qt::white;                         // the canvas's colour below its fill
    qreal canvasRatio_ = 1;                             // the density setCanvas was given
    bool transparent_ = false;
    std::optional<QRgb> key_;
};

// A label: draws only its text; sizes itself to it. "&" underlines the next letter.
class TLabel : public QWidget {
    Q_OBJECT
public:
    TLabel(QWidget* parent, const QString& name, const QString& caption, const QFont& font,
           const QColor& colour);

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    // Word wrap with centred lines inside a fixed width; the height follows the text.
    void setWrapped(int width);
    void setColour(const QColor& colour);

signals:
    void mouseDown(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

private:
    void autoSize();
    int textFlags() const;

    QString caption_;
    QColor colour_;
    int wrapWidth_ = 0;
};

// A plain panel with a left-aligned caption, vertically centred.
class TPanel : public QWidget {
    Q_OBJECT
public:
    TPanel(QWidget* parent, const QString& name);

    void setColour(const QColor& colour);
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }

signals:
    // `pointer`: where on the screen the pointer was when the press or move happened, which
    // on a busy machine is not where it is when the event is handled.
    void mouseDown(Qt::MouseButton button, QPoint pointer);
    void mouseMove(Qt::MouseButtons held, QPoint pointer);  // the buttons held during the move
    void mouseUp(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor colour_;
    QString caption_;
};
