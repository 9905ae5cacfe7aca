/*
 * Gives Qt's accessibility layer a spoken view of the windows: install() registers a factory that
 * wraps a widget according to its class and object name. The wrappers read names, states and
 * positions from the live form when asked. The board has no widgets for its rows, so linesOf()
 * turns the game state into text lines, which BoardAccess offers as virtual children and
 * boardLines() as plain strings. Presses go the other way, queued by pressLater() as mouse
 * signals. Nothing here watches the game, so boardChanged() and settingsChanged() have to be
 * called after a change.
 */
#include "ui/Accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "ui/Captions.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"

namespace quorvex::access {

namespace {

// Indexed by colour in the same order as kPegNames below: the index found there through a peg's
// object name is spoken through this table. A change of order has to be made in both.
const std::array<QString, kColourCount> kColourNames = {
    QStringLiteral("rot"),  QStringLiteral("türkis"), QStringLiteral("blau"),
    QStringLiteral("gelb"), QStringLiteral("grün"),   QStringLiteral("lila"),
    QStringLiteral("grau"), QStringLiteral("braun")};

// The palette pegs by object name, in colour order.
const std::array<const char*, kColourCount> kPegNames = {"rot",   "aqua", "blau", "gelb",
                                                         "gruen", "lila", "grau", "braun"};

// A caption as spoken: without the accelerator's "&" ("&&" stays one "&"), trimmed.
QString spoken(const QString& caption)
{
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        // The "&" is dropped and the character after it is taken as it is, so "&Neu" gives "Neu"
        // and "A && B" gives "A & B". An "&" at the very end marks nothing and stays.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out.trimmed();
}

// A hint "Ton ein/aus {T}" splits into the name and the key in braces.
QString hintName(const QString& hint)
{
    const int brace = hint.indexOf(u'{');
    return (brace < 0 ? hint : hint.left(brace)).trimmed();
}

QString hintKey(const QString& hint)
{
    // In "Ton ein/aus {T}" the braces are at 12 and 14, so the one character from 13, "T", is the
    // key. The closing brace is sought from the opening one onward; if either is missing the key
    // is empty.
    const int open = hint.indexOf(u'{');
    const int close = hint.indexOf(u'}', open);
    return open < 0 || close < 0 ? QString() : hint.mid(open + 1, close - open - 1);
}

// Names the first `count` pegs, so that a row still being filled is read without its empty places.
// `count` must not exceed kColumns, as the row is indexed unchecked.
QString colourList(const std::array<std::int32_t, kColumns>& row, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << colourName(row[i]);
    return names.join(QStringLiteral(", "));
}

// Null for a null widget or one whose top-level window is not a TForm1; callers use this to tell
// the main window's widgets from those of the other forms.
TForm1* mainWindowOf(const QWidget* w)
{
    return qobject_cast<TForm1*>(w ? w->window() : nullptr);
}

// Queues a left click on a picture (a press, and the release unless `pressOnly`), so that
// the caller over the bus has its answer before the game reacts: a peg slide waits,
// processing events, for longer than a caller waits for an answer. A picture that is hidden
// by then takes no click, as under the mouse: a reader may still hold a palette peg that was
// used up in the row.
void pressLater(TImage* img, bool pressOnly)
{
    // The timer has `img` as its context, so a picture destroyed before the event loop turns gets
    // no call. The guarded pointer is still needed for the second check: the handlers of mouseDown
    // run inside the emit and may destroy the picture before mouseUp.
    QPointer<TImage> guarded(img);
    QTimer::singleShot(0, img, [guarded, pressOnly] {
        if (!guarded || !guarded->isVisible())
            return;
        emit guarded->mouseDown(Qt::LeftButton);
        if (guarded && !pressOnly)
            emit guarded->mouseUp(Qt::LeftButton);
    });
}

// --- pictures ---

enum class PictureKind { Decoration, Peg, ColourMark, OptionMark, StripButton, NoticeClose };

// pictureInfo() fills these fields by position, so their order matters. An empty `label` means
// that no line label belongs to the picture, which lineLabel() tests.
struct PictureInfo {
    PictureKind kind = PictureKind::Decoration;
    int colour = -1;         // pegs
    const char* label = "";  // marks: the label of their line
    int count = 0;           // colour marks: the colour count they choose
};

// Sorts by window first, then by object name, because the names count just within the main window.
// A name not listed here gives a Decoration, so renaming a picture in the form turns its button
// into a mere graphic.
PictureInfo pictureInfo(const TImage* img)
{
    const QByteArray name = img->objectName().toLatin1();
    // The notice is one picture; a click anywhere on it closes the notice.
    if (qobject_cast<TForm2*>(img->window()))
        return {PictureKind::NoticeClose, -1, "", 0};
    if (!qobject_cast<TForm1*>(img->window()))
        return {};
    for (int i = 0; i < kColourCount; ++i)
        if (name == kPegNames[i])
            return {PictureKind::Peg, i, "", 0};
    if (name == "r8")
        return {PictureKind::ColourMark, -1, "l8", 8};
    if (name == "r6")
        return {PictureKind::ColourMark, -1, "l6", 6};
    if (name == "r4")
        return {PictureKind::ColourMark, -1, "l4", 4};
    if (name == "rd")
        return {PictureKind::OptionMark, -1, "ld", 0};
    if (name == "r12")
        return {PictureKind::OptionMark, -1, "l12", 0};
    if (name == "laut" || name == "min" || name == "aus")
        return {PictureKind::StripButton, -1, "", 0};
    return {};
}

// Names of the pictures that tell the player something.
QString decorationName(const TImage* img)
{
    static const std::map<QString, QString> names = {
        {QStringLiteral("smil"), QStringLiteral("lachendes Gesicht")},
        {QStringLiteral("no"), QStringLiteral("trauriges Gesicht")},
        {QStringLiteral("frage"), QStringLiteral("Fragezeichen")},
        {QStringLiteral("herz"), QStringLiteral("Herz")},
        {QStringLiteral("kopf"), QStringLiteral("Totenkopf")},
        {QStringLiteral("deckel"), QStringLiteral("Deckel")},
    };
    if (!qobject_cast<TForm1*>(img->window()))
        return {};
    // Read from the tool tip at each call, so the name follows the tip when it changes; the
    // pictures in the table have fixed names.
    if (img->objectName() == u"sm")
        return img->toolTip();
    const auto it = names.find(img->objectName());
    return it == names.end() ? QString() : it->second;
}

// The wrapper of one picture. Its kind is settled when the factory builds it and does not follow a
// later change of object name or window, whereas names, keys and checked states are fetched on
// each call.
class PictureAccess : public QAccessibleWidget {
public:
    PictureAccess(TImage* img, const PictureInfo& info)
        : QAccessibleWidget(img, roleOf(info.kind)), info_(info)
    {
    }

    // Static because the constructor needs it before info_ is set. With no default case, a
    // compiler can warn when a new PictureKind is not handled.
    static QAccessible::Role roleOf(PictureKind kind)
    {
        switch (kind) {
            case PictureKind::Peg:
            case PictureKind::StripButton:
            case PictureKind::NoticeClose: return QAccessible::Button;
            case PictureKind::ColourMark: return QAccessible::RadioButton;
            case PictureKind::OptionMark: return QAccessible::CheckBox;
            case PictureKind::Decoration: break;
        }
        return QAccessible::Graphic;
    }

    TImage* image() const { return static_cast<TImage*>(widget()); }
    // Looked up on each call; null if the kind has no label or the window has no child of that
    // name, so callers must check.
    TLabel* lineLabel() const
    {
        return *info_.label ? image()->window()->findChild<TLabel*>(QLatin1String(info_.label))
                            : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        switch (info_.kind) {
            case PictureKind::Peg:
                if (t == QAccessible::Name)
                    return colourName(info_.colour);
                // On the board the digit of the colour places its peg.
                if (t == QAccessible::Accelerator)
                    return QString::number(info_.colour + 1);
                return {};
            case PictureKind::StripButton:
                if (t == QAccessible::Name)
                    return hintName(image()->toolTip());
                if (t == QAccessible::Accelerator)
                    return hintKey(image()->toolTip());
                return {};
            case PictureKind::ColourMark:
            case PictureKind::OptionMark:
                // The picture has no words of its own, so the label of its line supplies both
                // texts. The key is the character after the "&": a caption "&6 Farben" would give
                // "6".
                if (const TLabel* l = lineLabel()) {
                    if (t == QAccessible::Name)
                        return spoken(l->caption());
                    if (t == QAccessible::Accelerator)
                        return spoken(l->caption().mid(l->caption().indexOf(u'&') + 1, 1));
                }
                return {};
            case PictureKind::NoticeClose:
                return t == QAccessible::Name ? QStringLiteral("Hinweis schließen") : QString();
            case PictureKind::Decoration:
                return t == QAccessible::Name ? decorationName(image()) : QString();
        }
        return {};
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const TForm1* form = mainWindowOf(image());
        if (!form)
            return s;
        const Game& g = form->game;
        switch (info_.kind) {
            case PictureKind::ColourMark:
                s.checkable = true;
                // The mark for 4 takes whatever is left over: it is checked when acht is neither 8
                // nor 6. So exactly one of the three marks is checked, whatever acht holds.
                s.checked = info_.count == 4 ? g.acht != 8 && g.acht != 6 : g.acht == info_.count;
                break;
            case PictureKind::OptionMark:
                s.checkable = true;
                // Despite its name, the mark r12 is checked when the game has 11 rows.
                s.checked = image()->objectName() == u"rd" ? g.doppelt : g.letzte == 11;
                break;
            case PictureKind::StripButton:
                if (image()->objectName() == u"laut") {
                    s.checkable = true;
                    s.checked = g.ton;
                }
                break;
            case PictureKind::Peg:
                // While the abort question is open the palette takes no clicks.
                if (Form3 && Form3->isVisible())
                    s.disabled = true;
                break;
            case PictureKind::NoticeClose:
            case PictureKind::Decoration: break;
        }
        return s;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        // The mark is labelled by the label of its line.
        auto rels = QAccessibleWidget::relations(match);
        // `match` is a set of flags, so the relation is added just when it is asked for.
        // LabelAccess::relations() reports the same pair from the other side, and the two must
        // agree on which label belongs to which mark.
        if (TLabel* l = lineLabel(); l && (match & QAccessible::Label))
            rels.append({QAccessible::queryAccessibleInterface(l), QAccessible::Label});
        return rels;
    }

    QStringList actionNames() const override
    {
        if (info_.kind == PictureKind::Decoration)
            return QAccessibleWidget::actionNames();
        // doAction() queues a click for the name returned here and hands other names to the base
        // class.
        return {info_.kind == PictureKind::OptionMark ? toggleAction() : pressAction()};
    }

    void doAction(const QString& name) override
    {
        if (info_.kind == PictureKind::Decoration || !actionNames().contains(name))
            return QAccessibleWidget::doAction(name);
        // Marks receive mouseDown alone; pegs, strip buttons and the notice get mouseDown and
        // mouseUp. The click is carried out after this call returns, so a state read straight
        // afterwards is still the old one.
        const bool mark =
            info_.kind == PictureKind::ColourMark || info_.kind == PictureKind::OptionMark;
        pressLater(image(), mark);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        // The accelerator text doubles as the binding, so the two cannot disagree: colour 0 has
        // the key "1" in both.
        const QString key = text(QAccessible::Accelerator);
        return key.isEmpty() || !actionNames().contains(name) ? QStringList() : QStringList{key};
    }

private:
    PictureInfo info_;
};

// --- labels, the title strip, the windows ---

class LabelAccess : public QAccessibleWidget {
public:
    explicit LabelAccess(TLabel* l) : QAccessibleWidget(l, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? spoken(static_cast<TLabel*>(widget())->caption())
                                      : QAccessibleWidget::text(t);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        auto rels = QAccessibleWidget::relations(match);
        if (!(match & QAccessible::Labelled) || !mainWindowOf(widget()))
            return rels;
        // The label of an option line labels its mark.
        const QString name = widget()->objectName();
        // The pairing goes by name: "l8" finds "r8" and "l12" finds "r12". Longer names are passed
        // over, and a label without such a picture adds nothing.
        if (name.startsWith(u'l') && name.size() <= 3) {
            const QString mark = u'r' + name.mid(1);
            if (auto* img = widget()->window()->findChild<TImage*>(mark))
                rels.append({QAccessible::queryAccessibleInterface(img), QAccessible::Labelled});
        }
        return rels;
    }
};

class StripAccess : public QAccessibleWidget {
public:
    explicit StripAccess(TPanel* p) : QAccessibleWidget(p, QAccessible::Pane) {}
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? spoken(static_cast<TPanel*>(widget())->caption())
                                      : QAccessibleWidget::text(t);
    }
};

// A top-level window named by what it says rather than by its caption.
class WindowAccess : public QAccessibleWidget {
public:
    // `name` is called at each request instead of being evaluated once, so a caption that changes
    // is read with its present text.
    WindowAccess(QWidget* w, QAccessible::Role role, std::function<QString()> name)
        : QAccessibleWidget(w, role), name_(std::move(name))
    {
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? name_() : QAccessibleWidget::text(t);
    }

private:
    std::function<QString()> name_;
};

// --- the board ---

class BoardAccess;

// One line of the board: a guess row (slot 1..12) or the result (slot 0).
class LineAccess : public QAccessibleInterface {
public:
    // Holds the board by bare pointer and asks it for text and place, so a line must not outlive
    // its BoardAccess, whose destructor deletes it. The slot is fixed for life, while the position
    // among the children can shift.
    LineAccess(BoardAccess* board, int slot) : board_(board), slot_(slot) {}

    bool isValid() const override;
    // There is no QObject behind a line, so Qt cannot find the interface through one; it is
    // reached by the id under which the board registers it.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }

    int slot() const { return slot_; }

private:
    BoardAccess* board_;
    int slot_;
};

struct Line {
    int slot;
    QString text;
};

// The lines the board shows now: completed rows, the row being filled, the result.
std::vector<Line> linesOf(const TForm1& f)
{
    std::vector<Line> lines;
    const Game& g = f.game;
    if (!f.flow.lauf() && !g.over())
        return lines;  // no game on the board
    // Rows below zeile are complete: with zeile 4, rows 1 to 3 are listed with their dots. The
    // second bound keeps r within the rows of the game even if zeile stands further on.
    for (int r = 1; r < g.zeile && r <= g.letzte; ++r) {
        const Game::Dots d = g.dots(r);
        lines.push_back({r, QStringLiteral("Reihe %1: %2 – %3 grün, %4 gelb")
                                .arg(r)
                                .arg(colourList(g.gitter[r], kColumns))
                                .arg(d.green)
                                .arg(d.yellow)});
    }
    // A row under way appears with its first peg: with zeile 4 and spalte 2 the line holds "Reihe
    // 4" and two colours, without dots. Past the last row there is no row to read.
    if (f.flow.lauf() && g.spalte > 0 && g.zeile <= g.letzte)
        lines.push_back({g.zeile, QStringLiteral("Reihe %1: %2")
                                      .arg(g.zeile)
                                      .arg(colourList(g.gitter[g.zeile], g.spalte))});
    if (g.over()) {
        // zeile has already moved past the winning row, hence the minus 1: a win with zeile 6 is
        // told as row 5.
        QString result = g.outcome() == Outcome::Won
                             ? QStringLiteral("Gewonnen in Reihe %1").arg(g.zeile - 1)
                         : g.outcome() == Outcome::Lost ? QStringLiteral("Verloren")
                                                        : QStringLiteral("Abgebrochen");
        // Row 0 of gitter is the code, and it is added only once codeDrawn() holds, so the result
        // line does not give it away earlier. If the result was announced before that, refresh()
        // reports the longer text as a change of name.
        if (g.codeDrawn())
            result += QStringLiteral(" – Code: ") + colourList(g.gitter[0], kColumns);
        // Slot 0 comes last, so the result is read after the guesses. A child's index is its
        // position in this list, not its slot: row 1 has index 0.
        lines.push_back({0, result});
    }
    return lines;
}

// Groups the lines under the board picture. They are computed anew from the game at each request,
// so an index can go stale with the next move, whereas the slot keeps naming the same line. ids_
// holds the registered interfaces by slot, announced_ the texts last reported.
class BoardAccess : public QAccessibleWidget {
public:
    explicit BoardAccess(TImage* hig) : QAccessibleWidget(hig, QAccessible::Grouping) {}

    ~BoardAccess() override
    {
        // The lines were registered by hand and have no QObject whose end would remove them; left
        // behind, they would point at a board that is gone.
        for (const auto& [slot, id] : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }

    TForm1* form() const { return mainWindowOf(widget()); }

    QString text(QAccessible::Text t) const override
    {
        const TForm1* f = form();
        // Asks isHidden() and not isVisible(), so the board keeps its name when merely the window
        // around the button is not showing.
        if (t == QAccessible::Name)
            return f && !f->XButton1->isHidden() ? QStringLiteral("Spielbrett") : QString();
        return QAccessibleWidget::text(t);
    }

    std::vector<Line> lines() const
    {
        const TForm1* f = form();
        return f ? linesOf(*f) : std::vector<Line>{};
    }

    QString lineText(int slot) const
    {
        for (const Line& l : lines())
            if (l.slot == slot)
                return l.text;
        return {};
    }

    // Where the line is on the screen: its holes and, for a guess row, its key holes.
    QRect lineRect(int slot) const
    {
        const TForm1* f = form();
        if (!f)
            return {};
        // The clamp keeps the index within the hole table. Slot 0 gives the row of the code, so
        // that is where the result is placed.
        const int row = std::clamp(slot, 0, kRows - 1);
        const QPoint top(0, f->hig->y());  // the board starts below the title strip
        // A QRect made of two points includes both corners, so 26 and 24 reach the last pixel of a
        // 27 x 25 hole. With row 1 from (90,154) to (216,154) the area is 153 x 25; key holes at
        // (266,146) to (286,166), with 19 and 18 added, widen it to 216 x 39. karr begins with
        // guess row 1, hence row - 1.
        QRect area(f->board.st[0][row] + top, f->board.st[3][row] + top + QPoint(26, 24));
        if (row >= 1)
            area |= QRect(f->board.karr[row - 1][0][0] + top,
                          f->board.karr[row - 1][1][1] + top + QPoint(19, 18));
        return QRect(f->mapToGlobal(area.topLeft()), area.size());
    }

    int childCount() const override { return static_cast<int>(lines().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const auto now = lines();
        if (index < 0 || index >= static_cast<int>(now.size()))
            return nullptr;
        return lineInterface(now[index].slot);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* line = dynamic_cast<const LineAccess*>(child);
        if (!line)
            return -1;
        // Compared by slot; -1 means that the line is not on the board now, although its interface
        // still exists.
        const auto now = lines();
        for (int i = 0; i < static_cast<int>(now.size()); ++i)
            if (now[i].slot == line->slot())
                return i;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // x and y are screen coordinates, as is the rectangle from lineRect().
        for (const Line& l : lines())
            if (lineRect(l.slot).contains(x, y))
                return lineInterface(l.slot);
        return nullptr;
    }

    // Tells the bus which lines came, went or changed since the last call.
    void refresh()
    {
        std::map<int, QString> now;
        for (const Line& l : lines())
            now[l.slot] = l.text;
        // Lines are compared by slot, and those that left are reported first. Their interfaces
        // stay registered, so the event has something to refer to. The first peg of a row gives
        // ObjectCreated below, the second changes the text of the same slot and gives NameChanged.
        for (const auto& [slot, text] : announced_) {
            if (!now.count(slot)) {
                QAccessibleEvent gone(lineInterface(slot), QAccessible::ObjectDestroyed);
                QAccessible::updateAccessibility(&gone);
            }
        }
        for (const auto& [slot, text] : now) {
            const auto before = announced_.find(slot);
            if (before == announced_.end()) {
                QAccessibleEvent added(lineInterface(slot), QAccessible::ObjectCreated);
                QAccessible::updateAccessibility(&added);
            } else if (before->second != text) {
                QAccessibleEvent changed(lineInterface(slot), QAccessible::NameChanged);
                QAccessible::updateAccessibility(&changed);
            }
        }
        // Stored last because both loops need the old texts; without it the next call would report
        // the same changes again.
        announced_ = std::move(now);
    }

private:
    // Each line keeps one interface, registered once, for a stable path on the bus.
    QAccessibleInterface* lineInterface(int slot) const
    {
        // Entries stay until the destructor, so a line that vanishes and returns in the next game
        // is the same object to a client. Qt asks for children through const methods while the
        // interface is made on first demand, hence the mutable map and the const_cast.
        auto it = ids_.find(slot);
        if (it == ids_.end()) {
            auto* line = new LineAccess(const_cast<BoardAccess*>(this), slot);
            it = ids_.emplace(slot, QAccessible::registerAccessibleInterface(line)).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }

    mutable std::map<int, QAccessible::Id> ids_;
    std::map<int, QString> announced_;
};

bool LineAccess::isValid() const
{
    // Valid as long as the board is, even while the slot is not shown; its name is then empty.
    return board_->isValid();
}

QWindow* LineAccess::window() const
{
    return board_->window();
}

QAccessibleInterface* LineAccess::parent() const
{
    return board_;
}

QString LineAccess::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? board_->lineText(slot_) : QString();
}

QRect LineAccess::rect() const
{
    return board_->lineRect(slot_);
}

// Qt tries the object's class name first and, after a null result, those of its base classes, so
// null leaves a widget to Qt's own wrappers. The casts rest on the name just compared, and
// renaming a class means changing the string here.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className == u"TImage") {
        auto* img = static_cast<TImage*>(object);
        // The board surface is a TImage too and must be picked out before the general case, which
        // would make it a Decoration without lines.
        if (img->objectName() == u"hig" && qobject_cast<TForm1*>(img->window()))
            return new BoardAccess(img);
        return new PictureAccess(img, pictureInfo(img));
    }
    if (className == u"TLabel")
        return new LabelAccess(static_cast<TLabel*>(object));
    if (className == u"TPanel")
        return new StripAccess(static_cast<TPanel*>(object));
    if (className == u"TForm1")
        return new WindowAccess(static_cast<QWidget*>(object), QAccessible::Window,
                                [] { return kAppTitle; });
    if (className == u"TForm3") {
        auto* dialog = static_cast<TForm3*>(object);
        // The captured dialog is the widget this interface wraps. Its label is looked up at each
        // request; if it is missing, the application title serves as the name.
        return new WindowAccess(dialog, QAccessible::Dialog, [dialog] {
            const auto* question = dialog->findChild<TLabel*>(QStringLiteral("Label1"));
            return question ? spoken(question->caption()) : kAppTitle;
        });
    }
    if (className == u"TForm2")
        return new WindowAccess(static_cast<QWidget*>(object), QAccessible::AlertMessage, [] {
            return QStringLiteral(
                "Die Bildschirmeinstellung hat sich geändert. "
                "Das Programm muss leider abgebrochen werden.");
        });
    return nullptr;
}

}  // namespace

void install()
{
    // Qt keeps the interface once made for a widget, so one queried before the factory is
    // installed would stay with its default wrapper.
    static bool done = false;
    if (!done)
        QAccessible::installFactory(factory);
    done = true;
}

QString colourName(int colour)
{
    // The range check lets callers pass a cell value unchecked; one outside the colours gives an
    // empty name.
    return colour >= 0 && colour < kColourCount ? kColourNames[colour] : QString();
}

QStringList boardLines(const TForm1& form)
{
    QStringList out;
    for (const Line& l : linesOf(form))
        out << l.text;
    return out;
}

void boardChanged(TForm1* form)
{
    // With accessibility inactive no comparison is made and announced_ keeps its older texts; the
    // next refresh() reports the difference from those.
    if (!form || !QAccessible::isActive())
        return;
    // The query makes the board's interface on first use; the cast gives null if the picture has
    // another kind of wrapper.
    if (auto* board = dynamic_cast<BoardAccess*>(QAccessible::queryAccessibleInterface(form->hig)))
        board->refresh();
}

void settingsChanged(TForm1* form)
{
    if (!form || !QAccessible::isActive())
        return;
    // The state in this event says which flags changed, not their new values, so `checked` is set
    // for marks that are now off as well. The value itself comes from PictureAccess::state(). The
    // six pictures are reported without testing which one changed.
    QAccessible::State checked;
    checked.checked = true;
    for (QWidget* w : std::initializer_list<QWidget*>{form->r8, form->r6, form->r4, form->rd,
                                                      form->r12, form->laut}) {
        QAccessibleStateChangeEvent ev(w, checked);
        QAccessible::updateAccessibility(&ev);
    }
}

}  // namespace quorvex::access
