#include "game/Game.h"

namespace quorvex {

Game::Game(BoardPainter* painter, RandomSource* random)
    : painter_(painter), random_(random ? random : &clock_)
{
}

void Game::setRandom(RandomSource* random)
{
    random_ = random ? random : &clock_;
}

void Game::newBoard()
{
    for (auto& row : gitter)
        row.fill(0);
    erlaubt.fill(0);
    zeile = 1;
    spalte = 0;
    outcome_ = Outcome::None;
    codeDrawn_ = false;
}

void Game::start()
{
    outcome_ = Outcome::Playing;
}

void Game::giveUp()
{
    if (outcome_ == Outcome::Playing)
        outcome_ = Outcome::GivenUp;
}

int Game::welche()
{
    return random_->below(acht);
}

// Draws until a colour is still below its limit. Every draw is counted, so a colour
// over its limit stays over it and a colour is accepted exactly while it has been
// accepted fewer times than the limit.
int Game::farbe()
{
    for (;;) {
        const int c = welche();
        ++erlaubt[c];
        if (erlaubt[c] <= limit())
            return c;
    }
}

void Game::vorgabe()
{
    random_->reseed();
    erlaubt.fill(0);
    for (int x = 0; x < kColumns; ++x) {
        const int c = farbe();
        if (painter_)
            painter_->paintCodePeg(x, c);
        gitter[0][x] = c;
    }
    erlaubt.fill(0);
    codeDrawn_ = true;
}

bool Game::gleich(int i, int ab) const
{
    return exact(zeile - ab, i);
}

bool Game::vergl() const
{
    // Reads the row before zeile because place has already advanced it; at zeile 1 the code would
    // be compared with itself.
    for (int i = 0; i < kColumns; ++i)
        if (gitter[zeile - 1][i] != gitter[0][i])
            return false;
    return true;
}

bool Game::inCode(int row, int i) const
{
    for (int k = 0; k < kColumns; ++k)
        if (gitter[row][i] == gitter[0][k])
            return true;
    return false;
}

bool Game::drin(int i) const
{
    return inCode(zeile, i);
}

Game::Dots Game::dots(int row) const
{
    Dots d;
    for (int i = 0; i < kColumns; ++i) {
        if (exact(row, i))
            ++d.green;
        else if (inCode(row, i))
            ++d.yellow;
    }
    return d;
}

void Game::advanceSlot()
{
    // Starting from 0,0 the dots take splt,ys in the order 0,0, then 1,0, then 0,20, then 1,20.
    if (++splt > 1) {
        splt = 0;
        ys = 20;
    }
}

void Game::schwarz()
{
    splt = 0;
    ys = 0;
    if (painter_)
        painter_->prepareDots(BoardPainter::Dot::Green);
    for (int i = 0; i < kColumns; ++i) {
        if (gleich(i, 0)) {
            if (painter_)
                painter_->paintDot(zeile, splt, ys);
            advanceSlot();
        }
    }
}

void Game::weiss()
{
    if (painter_)
        painter_->prepareDots(BoardPainter::Dot::Yellow);
    // splt and ys go on from where schwarz left them, so the yellow dots follow the green ones.
    for (int i = 0; i < kColumns; ++i) {
        if (!gleich(i, 0) && drin(i)) {
            if (painter_)
                painter_->paintDot(zeile, splt, ys);
            advanceSlot();
        }
    }
}

Placed Game::place(int colour)
{
    Placed placed;
    ++erlaubt[colour];
    placed.usedUp = usedUp(colour);
    gitter[zeile][spalte] = colour;
    if (spalte < kColumns - 1) {
        ++spalte;
    } else {
        placed.rowComplete = true;
        spalte = 0;
        schwarz();
        weiss();
        ++zeile;
        erlaubt.fill(0);
        // A row equal to the code wins even when it is the last one; the loss test comes second.
        if (vergl())
            outcome_ = Outcome::Won;
        else if (lost())
            outcome_ = Outcome::Lost;
    }
    placed.outcome = outcome_;
    return placed;
}

}  // namespace quorvex
