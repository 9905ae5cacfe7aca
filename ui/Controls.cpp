#include "ui/Controls.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

#include "controls/Density.h"
#include "platform/Resources.h"
#include "ui/Screen.h"

// --- TImage ---

TImage::TImage(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(false);
}

// The size is taken at once, so layout works before the reader has run. Until then picture_ is
// null and later_ is what marks the picture as pending.
void TImage::setPictureLater(QSize size, std::function<std::pair<QImage, QImage>()> read)
{
    dropCanvasAside();
    fill_.reset();
    picture_ = detail_ = shown_ = shownDetail_ = QImage();
    later_ = std::move(read);
    resize(size);
    update();
}

void TImage::loadPicture()
{
    if (!later_)
        return;
    // The control has the picture's size already and shows it as it is read: nothing to
    // lay out or repaint.
    const auto [picture, detail] = std::exchange(later_, nullptr)();
    // later_ is already empty here, so rebuildShown(), which returns early while a reader is
    // pending, now does its work.
    take(picture, detail);
}

void TImage::take(const QImage& picture, const QImage& detail)
{
    // Waits for a canvas still being made on its thread and throws it away; otherwise a later
    // makeCanvas() would put those old pixels over the new picture.
    dropCanvasAside();
    later_ = nullptr;
    fill_.reset();
    picture_ = picture.convertToFormat(QImage::Format_RGB32);
    // A twin at ratio 1 or below is dropped, so a null detail_ is the one sign that picture_ must
    // be shown at every density.
    detail_ = detail.isNull() || detail.devicePixelRatio() <= 1
                  ? QImage()
                  : detail.convertToFormat(QImage::Format_RGB32);
    rebuildShown();
}

void TImage::setPicture(const QImage& picture, const QImage& detail)
{
    take(picture, detail);
    resize(picture_.size());
    update();
}

void TImage::setCanvas(QSize size, const QColor& colour, qreal ratio)
{
    dropCanvasAside();
    picture_ = detail_ = shown_ = shownDetail_ = QImage();
    // The colour and ratio are kept apart from fill_, which is emptied once the pixels exist;
    // fillTiled() needs them to start a new fill.
    ground_ = colour;
    canvasRatio_ = ratio;
    fill_ = Fill{size, colour, ratio, QImage(), QImage(), QImage()};
    // At any other density the canvas is made at once and each fill painted over it.
    if (ratio != 1)
        makeCanvas();
    resize(size);
    rebuildShown();
    update();
}

void TImage::fillTiled(const QImage& tile, const QImage& detailTile)
{
    if (canvasRatio_ != 1) {
        paint([&](QPainter& p, bool detailed) {
            // The detailed tile carries its device pixel ratio, so it tiles at the same size.
            p.fillRect(rect(), QBrush(detailed && !detailTile.isNull() ? detailTile : tile));
        });
        changed();
        return;
    }
    if (aside_)
        makeCanvas();  // one being made aside is waited for and replaced
    if (!fill_)
        fill_ = Fill{picture_.size(), ground_, 1, QImage(), QImage(), QImage()};
    fill_->tile = tile;
    fill_->detailTile = detailTile;
    fill_->band = QImage();
    picture_ = detail_ = QImage();
    changed();
}

namespace {

// Draws on a canvas and on its detailed twin alike, each with its own painter settings.
void paintBoth(QImage& picture, QImage& detail,
               const std::function<void(QPainter&, bool detailed)>& draw)
{
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing, false);
        draw(p, false);
    }
    if (!detail.isNull()) {
        // The twin's device pixel ratio scales this painter, so `draw` uses the same coordinates
        // for both: at ratio 2 a 10-pixel width covers 20 pixels of the twin.
        QPainter p(&detail);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        draw(p, true);
    }
}

// An opaque tile repeated across `width` pixels (rounded up to whole tiles), one row of tiles.
QImage tiledBand(const QImage& tile, int width)
{
    const QImage t = tile.convertToFormat(QImage::Format_RGB32);
    QImage band((width + t.width() - 1) / t.width() * t.width(), t.height(), QImage::Format_RGB32);
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < band.width(); x += t.width())
            std::memcpy(band.scanLine(y) + x * 4, t.constScanLine(y), size_t(t.width()) * 4);
    return band;
}

}  // namespace

std::pair<QImage, QImage> TImage::made(const Fill& fill)
{
    QImage picture(fill.size, QImage::Format_RGB32);
    picture.fill(fill.colour);
    QImage detail;
    if (fill.ratio > 1) {
        detail = QImage((QSizeF(fill.size) * fill.ratio).toSize(), QImage::Format_RGB32);
        detail.setDevicePixelRatio(fill.ratio);
        detail.fill(fill.colour);
    }
    if (fill.tile.isNull())
        return {picture, detail};
    if (detail.isNull() && !fill.tile.hasAlphaChannel() && !picture.isNull()) {
        // Row by row from a band of tiles: a brush of the tile would fill this large an area
        // on Qt's pool of threads and wait for them, which may be unable to start any.
        const QImage band = tiledBand(fill.tile, picture.width());
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(picture.scanLine(y), band.constScanLine(y % band.height()),
                        size_t(picture.width()) * 4);
        return {picture, detail};
    }
    paintBoth(picture, detail, [&](QPainter& p, bool detailed) {
        // The detailed tile carries its device pixel ratio, so it tiles at the same size.
        p.fillRect(QRect(QPoint(0, 0), fill.size),
                   QBrush(detailed && !fill.detailTile.isNull() ? fill.detailTile : fill.tile));
    });
    return {picture, detail};
}

struct TImage::Aside {
    Fill fill;  // kept, to make the pixels here should the thread not deliver them in time
    std::mutex mutex;
    std::condition_variable done;
    std::optional<std::pair<QImage, QImage>> made;
};

void TImage::makeCanvas() const
{
    if (aside_) {
        const std::shared_ptr<Aside> aside = std::exchange(aside_, nullptr);
        std::unique_lock lock(aside->mutex);
        if (aside->done.wait_for(lock, std::chrono::milliseconds(kAsideMs),
                                 [&] { return aside->made.has_value(); })) {
            std::tie(picture_, detail_) = std::move(*aside->made);
            return;
        }
        // The thread is left to end on its own; it holds what it uses.
        lock.unlock();
        std::tie(picture_, detail_) = made(aside->fill);
        return;
    }
    if (!fill_)
        return;
    std::tie(picture_, detail_) = made(*std::exchange(fill_, std::nullopt));
}

void TImage::makeCanvasAside()
{
    if (!fill_ || aside_)
        return;
    auto aside = std::make_shared<Aside>();
    aside->fill = *fill_;
    try {
        std::thread([aside] {
            auto pixels = made(aside->fill);
            const std::lock_guard lock(aside->mutex);
            aside->made = std::move(pixels);
            aside->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return;  // no thread to be had: made here when first needed
    }
    fill_.reset();
    aside_ = std::move(aside);
}

void TImage::dropCanvasAside()
{
    aside_.reset();  // its thread ends on its own
}

// Neither the keyed copies nor the screen are refreshed here; the caller does that with changed(),
// once after a group of drawings.
void TImage::paint(const std::function<void(QPainter&, bool detailed)>& draw)
{
    makeCanvas();
    paintBoth(picture_, detail_, draw);
}

void TImage::changed(const QRect& area)
{
    // The keyed copies are rebuilt whole, however small `area` is; it limits the repaint alone.
    // For a transparent picture many small calls are therefore costly.
    rebuildShown();
    update(area);
}

void TImage::setTransparent(bool on)
{
    if (transparent_ == on)
        return;
    transparent_ = on;
    rebuildShown();
    update();
}

void TImage::setTransparentColor(QRgb key)
{
    key_ = key;
    rebuildShown();
    update();
}

QRgb TImage::keyColor() const
{
    // Without a key set the colour comes from the pixels, so this call may read a pending picture
    // or make the canvas.
    return key_ ? *key_ : quorvex::res::autoKey(picture());
}

void TImage::rebuildShown()
{
    if (later_)
        return;  // made when the picture is read
    if (transparent_)
        makeCanvas();
    shown_ = transparent_ ? quorvex::res::keyed(picture_, keyColor()) : QImage();
    if (!transparent_ || detail_.isNull()) {
        shownDetail_ = QImage();
        return;
    }
    // The key is the one found on picture_, not on the twin, so both densities leave out the same
    // colour.
    shownDetail_ = quorvex::res::keyed(detail_, keyColor());
    shownDetail_.setDevicePixelRatio(detail_.devicePixelRatio());
}

void TImage::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    fitPainter(p, this);
    loadPicture();
    if (aside_)
        makeCanvas();
    p.setClipRegion(event->region());
    const qreal ratio = devicePixelRatioF();
    if (fill_ && (ratio != 1 || transparent_))
        makeCanvas();
    if (fill_) {
        // The same pixels the canvas would hold: its fill, from its top-left corner.
        if (fill_->tile.isNull()) {
            p.fillRect(rect(), fill_->colour);
            return;
        }
        // Drawn band by band, a row of tiles at a time, where the event asks: a brush of the
        // tile would fill this large an area on a pool of threads started for it, which the
        // first frame would wait for.
        const QImage& tile = fill_->tile;
        QImage& band = fill_->band;
        if (band.isNull() || band.width() < width())
            band = tiledBand(tile, width());
        const QRect area = event->rect() & rect();
        for (int y = area.top() / tile.height() * tile.height(); y <= area.bottom();
             y += tile.height())
            p.drawImage(QPoint(0, y), band);
        return;
    }
    if (ratio == 1 || detail_.isNull()) {
        // At a fraction of a pixel per pixel it is resampled; at a whole number of device
        // pixels each pixel takes a block of them.
        if (ratio != std::floor(ratio))
            p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(0, 0, transparent_ ? shown_ : picture_);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, width(), height()), transparent_ ? shownDetail_ : detail_);
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    // The base handler, which would let the press go on to the parent, is not called, so the press
    // ends at this control.
    emit mouseDown(event->button());
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseUp(event->button());
}

// --- TLabel ---

TLabel::TLabel(QWidget* parent, const QString& name, const QString& caption, const QFont& font,
               const QColor& colour)
    : QWidget(parent), caption_(caption), colour_(colour)
{
    setObjectName(name);
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(font);
    // Must follow setFont(), because the size is measured with the label's font.
    autoSize();
}

void TLabel::setCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    autoSize();
    update();
}

void TLabel::setWrapped(int width)
{
    // A width of 0 puts the label back to one line, sized to its text.
    wrapWidth_ = width;
    autoSize();
}

void TLabel::setColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

// Shared by autoSize() and paintEvent(), so the text is drawn with the layout it was measured
// with.
int TLabel::textFlags() const
{
    return wrapWidth_ > 0
               ? Qt::TextShowMnemonic | Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop
               : Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignTop;
}

void TLabel::autoSize()
{
    const QFontMetrics m(font());
    if (wrapWidth_ > 0) {
        const QRect r = m.boundingRect(QRect(0, 0, wrapWidth_, 10000), textFlags(), caption_);
        // An empty caption still gets the height of one line.
        resize(wrapWidth_, std::max(r.height(), m.height()));
        return;
    }
    const QRect r = m.boundingRect(QRect(0, 0, 10000, 10000), textFlags(), caption_);
    // The height comes from the font, not the letters, so one-line labels in the same font are
    // equally high.
    resize(r.width(), m.height());
}

void TLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    fitPainter(p, this);
    p.setPen(colour_);
    p.setFont(font());
    p.drawText(rect(), textFlags(), caption_);
}

void TLabel::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown(event->button());
}

// --- TPanel ---

TPanel::TPanel(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    // Qt then clears nothing before a paint, so paintEvent() has to fill the whole rectangle
    // before it draws the caption.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::setColour(const QColor& colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void TPanel::setCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    fitPainter(p, this);
    p.fillRect(rect(), colour_);
    p.setPen(Qt::white);  // the caption is always white
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
}

void TPanel::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown(event->button(), event->globalPosition().toPoint());
}

void TPanel::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMove(event->buttons(), event->globalPosition().toPoint());
}

void TPanel::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseUp(event->button());
}

// --- hints below a ratio of 1 ---

void paintSmallHint(QLabel* tip)
{
    // Qt allows a painter on a widget only during that widget's paint event, so this must be
    // called from within the hint's.
    QPainter p(tip);
    fitPainter(p, tip);
    QStyleOptionFrame frame;
    frame.initFrom(tip);
    tip->style()->drawPrimitive(QStyle::PE_PanelTipLabel, &frame, &p, tip);
    p.setFont(tip->font());
    p.setPen(tip->palette().color(QPalette::ToolTipText));
    // QLabel uses a negative indent for "not set"; it counts as 0 here, or the text would be
    // widened past its rectangle.
    const int indent = std::max(tip->indent(), 0);
    p.drawText(tip->contentsRect().adjusted(indent, 0, -indent, 0), int(tip->alignment()),
               tip->text());
}

// --- designed buttons ---

TXButton* designedButton(QWidget* parent, const char* name, const QString& caption,
                         const QRect& bounds, TXShading shading, const QColor& ground,
                         const QFont& font, const QColor& fontColour)
{
    TXButtonProps stored;
    stored.Bounds = bounds;
    stored.Caption = caption;
    stored.Color = ground;
    stored.ParentColor = false;
    stored.TextMoving = true;
    stored.Shading = shading;
    stored.Bright = true;
    stored.Kind = xbtnHorizontal;
    stored.FocusFrame = false;
    stored.CaptureFrame = true;
    stored.DefaultFrames = false;
    // Bounds, caption and looks go in through the constructor; the font and its colour are set on
    // the finished button.
    auto* b = new TXButton(stored, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(font);
    b->setFontColor(fontColour);
    quorvex::screen::useCursor(b, quorvex::screen::crHand);
    return b;
}
