#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTimer>

#include "Program.h"
#include "controls/XButton.h"
#include "ui/Accessible.h"

using namespace testing_support;
using Row = std::array<std::int32_t, 4>;

namespace {

QAccessibleInterface* ia(QObject* o)
{
    return QAccessible::queryAccessibleInterface(o);
}

QString nameOf(QObject* o)
{
    return ia(o)->text(QAccessible::Name);
}

// The lines the board reads out, through its children on the interface.
QStringList boardChildren()
{
    QAccessibleInterface* board = ia(Form1->hig);
    QStringList out;
    for (int i = 0; i < board->childCount(); ++i) {
        QAccessibleInterface* line = board->child(i);
        EXPECT_EQ(line->role(), QAccessible::StaticText);
        EXPECT_EQ(line->parent(), board);
        EXPECT_EQ(board->indexOfChild(line), i);
        out << line->text(QAccessible::Name);
    }
    return out;
}

QString colours(const Row& row, int count = 4)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << quorvex::access::colourName(row[i]);
    return names.join(QStringLiteral(", "));
}

void press(QObject* control)
{
    QAccessibleActionInterface* action = ia(control)->actionInterface();
    ASSERT_NE(action, nullptr);
    ASSERT_FALSE(action->actionNames().isEmpty());
    action->doAction(action->actionNames().first());
    QTest::qWait(50);
}

class AccessibleTest : public ::testing::Test {
protected:
    static TForm1& f() { return *Form1; }
    Row code() const { return f().game.gitter[0]; }
    // The code with its columns turned one place: no green dot, four yellow ones.
    Row turned() const { return {code()[1], code()[2], code()[3], code()[0]}; }

    Program program;
};

struct Mark {
    TImage* TForm1::*mark;
    QAccessible::Role role;
    const char* name;
    const char* key;
};

}  // namespace

// Every option mark is named by the text of its line and checked as the settings are; the
// keys and the interface's own press change both alike.
TEST_F(AccessibleTest, OptionMarksAreRadioButtonsAndCheckBoxesWithTheirLineText)
{
    program.showAndSettle();
    const Mark marks[] = {
        {&TForm1::r8, QAccessible::RadioButton, "8 Farben verwenden", "8"},
        {&TForm1::r6, QAccessible::RadioButton, "6 Farben verwenden", "6"},
        {&TForm1::r4, QAccessible::RadioButton, "4 Farben verwenden", "4"},
        {&TForm1::rd, QAccessible::CheckBox, "Doppelte Farben erlauben", "D"},
        {&TForm1::r12, QAccessible::CheckBox, "Blo\u00df 11 Zeilen", "B"},
    };
    const auto checked = [&] {
        std::string s;
        for (const Mark& m : marks) {
            const QAccessible::State st = ia(f().*m.mark)->state();
            EXPECT_TRUE(st.checkable) << m.name;
            s += st.checked ? '1' : '0';
        }
        return s;
    };
    for (const Mark& m : marks) {
        QAccessibleInterface* i = ia(f().*m.mark);
        EXPECT_EQ(i->role(), m.role) << m.name;
        EXPECT_EQ(i->text(QAccessible::Name), QString::fromUtf8(m.name));
        EXPECT_EQ(i->text(QAccessible::Accelerator), QString::fromLatin1(m.key));
    }
    EXPECT_EQ(checked(), "01000");  // 6 colours, no duplicates, 12 rows
    QTest::keyClick(&f(), Qt::Key_8);
    EXPECT_EQ(checked(), "10000");
    press(f().rd);
    press(f().r4);
    EXPECT_EQ(checked(), "00110");
    EXPECT_TRUE(f().game.doppelt);
    EXPECT_EQ(f().game.acht, 4);
    EXPECT_EQ(nameOf(f().Label6), QStringLiteral("5"));
    EXPECT_EQ(nameOf(f().Label3), QStringLiteral("Schwierigkeitsgrad:"));

    // Each mark is labelled by the label of its line.
    const auto labelledBy = ia(f().rd)->relations(QAccessible::Label);
    ASSERT_EQ(labelledBy.size(), 1);
    EXPECT_EQ(labelledBy.first().first, ia(f().ld));
    const auto labels = ia(f().ld)->relations(QAccessible::Labelled);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first().first, ia(f().rd));
}

// The title strip's pictures are buttons named by their hint; the sound button is checked
// while sound is on, and a press through the interface switches it like a click.
TEST_F(AccessibleTest, StripPicturesAreButtonsNamedByTheirHint)
{
    program.showAndSettle();
    const std::tuple<TImage*, const char*, const char*> strip[] = {
        {f().laut, "Ton ein/aus", "T"},
        {f().min, "Minimieren", "M"},
        {f().aus, "Programm beenden", "Esc"}};
    for (const auto& [img, name, key] : strip) {
        EXPECT_EQ(ia(img)->role(), QAccessible::Button) << name;
        EXPECT_EQ(nameOf(img), QString::fromLatin1(name));
        EXPECT_EQ(ia(img)->text(QAccessible::Accelerator), QString::fromLatin1(key));
    }
    EXPECT_TRUE(ia(f().laut)->state().checked);
    const QPoint before = f().laut->pos();
    press(f().laut);
    EXPECT_FALSE(f().game.ton);
    EXPECT_FALSE(ia(f().laut)->state().checked);
    EXPECT_EQ(f().laut->pos(), before);
    EXPECT_EQ(ia(f().XButton3)->role(), QAccessible::Button);
    EXPECT_EQ(nameOf(f().XButton3), QStringLiteral("Weiter"));
    EXPECT_EQ(ia(&f())->role(), QAccessible::Window);
    EXPECT_EQ(nameOf(&f()), QStringLiteral("Quorvex"));
}

// The board reads each completed row with its dots as painted, the row being filled, and
// after the end the result with the code; the palette pegs are buttons named by colour.
TEST_F(AccessibleTest, BoardReadsRowsDotsAndTheResult)
{
    program.showAndSettle();
    f().game.acht = 8;
    program.toBoard();
    EXPECT_EQ(nameOf(f().XButton1), QStringLiteral("Start"));
    EXPECT_EQ(nameOf(f().XButton2), QStringLiteral("Einstellungen"));
    EXPECT_EQ(nameOf(f().hig), QStringLiteral("Spielbrett"));
    EXPECT_TRUE(boardChildren().isEmpty());
    program.start();
    EXPECT_EQ(nameOf(f().XButton1), QStringLiteral("Abbruch"));
    const char* names[] = {"rot", "türkis", "blau", "gelb", "grün", "lila", "grau", "braun"};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(ia(f().pegs()[c])->role(), QAccessible::Button);
        EXPECT_EQ(nameOf(f().pegs()[c]), QString::fromUtf8(names[c]));
    }

    const Row first = turned();
    program.placeRow(first);
    const Row second = {code()[0], code()[2], code()[1], code()[3]};
    program.place(second[0]);
    program.place(second[1]);
    const QString row1 =
        QStringLiteral("Reihe 1: ") + colours(first) + QStringLiteral(" – 0 grün, 4 gelb");
    EXPECT_EQ(boardChildren(),
              QStringList({row1, QStringLiteral("Reihe 2: ") + colours(second, 2)}));
    program.place(second[2]);
    program.place(second[3]);
    const QString row2 =
        QStringLiteral("Reihe 2: ") + colours(second) + QStringLiteral(" – 2 grün, 2 gelb");
    EXPECT_EQ(boardChildren(), QStringList({row1, row2}));
    EXPECT_EQ(quorvex::access::boardLines(f()), QStringList({row1, row2}));
    // A magnifier finds each line where its holes and dots are; the board answers for it.
    QAccessibleInterface* line2 = ia(f().hig)->child(1);
    const QRect r2 = line2->rect();
    EXPECT_TRUE(r2.contains(f().mapToGlobal(f().board.st[0][2] + QPoint(5, 39 + 5))));
    EXPECT_TRUE(r2.contains(f().mapToGlobal(f().board.karr[1][1][1] + QPoint(5, 39 + 5))));
    EXPECT_FALSE(r2.contains(f().mapToGlobal(f().board.st[0][1] + QPoint(5, 39 + 5))));
    EXPECT_EQ(ia(f().hig)->childAt(r2.center().x(), r2.center().y()), line2);

    // The abort question is a dialog named by its question, with its text and two buttons.
    QTimer::singleShot(30, [] {
        QAccessibleInterface* dialog = ia(Form3);
        EXPECT_EQ(dialog->role(), QAccessible::Dialog);
        EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("Spiel abbrechen?"));
        QStringList inside;
        for (int i = 0; i < dialog->childCount(); ++i) {
            QAccessibleInterface* c = dialog->child(i);
            if (c->role() == QAccessible::StaticText || c->role() == QAccessible::Button)
                inside << c->text(QAccessible::Name);
        }
        EXPECT_EQ(inside, QStringList({QStringLiteral("Spiel abbrechen?"), QStringLiteral("Ja"),
                                       QStringLiteral("Nein")}));
        EXPECT_TRUE(ia(Form1->rot)->state().disabled);
        QTest::mouseClick(Form3->XButton1, Qt::LeftButton);
    });
    QTest::mouseClick(f().XButton1, Qt::LeftButton);
    ASSERT_FALSE(f().flow.lauf());
    EXPECT_FALSE(ia(f().rot)->state().disabled);
    EXPECT_EQ(boardChildren(),
              QStringList({row1, row2, QStringLiteral("Abgebrochen – Code: ") + colours(code())}));
    EXPECT_EQ(nameOf(f().no), QStringLiteral("trauriges Gesicht"));

    // A new game clears the lines; a win names its row.
    program.start();
    EXPECT_TRUE(boardChildren().isEmpty());
    program.placeRow(turned());
    program.placeRow(code());
    EXPECT_EQ(boardChildren().last(),
              QStringLiteral("Gewonnen in Reihe 2 – Code: ") + colours(code()));
    EXPECT_EQ(boardChildren().size(), 3);
    EXPECT_EQ(nameOf(f().gewonnen), QStringLiteral("Gewonnen"));

    // The settings screen wipes the board and its lines.
    QTest::mouseClick(f().XButton2, Qt::LeftButton);
    EXPECT_TRUE(boardChildren().isEmpty());
    EXPECT_TRUE(nameOf(f().hig).isEmpty());
}

// A press on a palette peg through the interface places it as a click does; a peg used up
// in the row is hidden and takes no press, also from a reader that still holds it.
TEST_F(AccessibleTest, PegPressPlacesItButAHiddenPegTakesNone)
{
    program.showAndSettle();
    program.setCode({3, 2, 1, 0});
    program.toBoard();
    press(f().pegs()[0]);
    EXPECT_EQ(f().game.spalte, 0) << "before Start";
    program.start();
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(ia(f().pegs()[c])->text(QAccessible::Accelerator), QString::number(c + 1));
    press(f().pegs()[0]);
    ASSERT_TRUE(f().pegs()[0]->isHidden());
    press(f().pegs()[0]);
    press(f().pegs()[4]);
    EXPECT_EQ(f().game.spalte, 2);
    EXPECT_EQ(boardChildren(), QStringList({QStringLiteral("Reihe 1: rot, grün")}));
}

// The display-change notice is an alert that says what happened; its picture is the button
// that closes it.
TEST_F(AccessibleTest, NoticeIsAnAlertClosedThroughItsPicture)
{
    noticeWindow()->show();
    QAccessibleInterface* notice = ia(Form2);
    EXPECT_EQ(notice->role(), QAccessible::AlertMessage);
    EXPECT_EQ(notice->text(QAccessible::Name),
              QStringLiteral("Die Bildschirmeinstellung hat sich geändert. "
                             "Das Programm muss leider abgebrochen werden."));
    EXPECT_EQ(ia(Form2->Image1)->role(), QAccessible::Button);
    EXPECT_EQ(nameOf(Form2->Image1), QStringLiteral("Hinweis schließen"));
    press(Form2->Image1);
    EXPECT_FALSE(Form2->isVisible());
}

// A loss after the last row reads "Verloren" with the code, after every row.
TEST_F(AccessibleTest, LossReadsEveryRowAndTheCode)
{
    program.showAndSettle();
    f().game.letzte = 11;
    program.toBoard();
    program.start();
    // Ten rows already played, as a fixture; the last one through the palette.
    for (int r = 1; r <= 10; ++r)
        f().game.gitter[r] = turned();
    f().game.zeile = 11;
    f().makeziel();
    program.placeRow(turned());
    ASSERT_FALSE(f().flow.lauf());
    const QStringList lines = boardChildren();
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[10], QStringLiteral("Reihe 11: ") + colours(turned()) +
                             QStringLiteral(" – 0 grün, 4 gelb"));
    EXPECT_EQ(lines[11], QStringLiteral("Verloren – Code: ") + colours(code()));
}
