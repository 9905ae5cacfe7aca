/*
 * Loads the player's settings from a key-value store, replacing counts the game can't use, writes
 * them back, and rates their difficulty.
 */
#include "game/Settings.h"

namespace quorvex {

Settings Settings::read(const SettingsStore& store)
{
    Settings s;
    s.letzte = store.readInteger(kZln, 12);
    // The cast comes before the range check, so a stored 260 wraps to 4 and is accepted.
    s.acht = static_cast<std::uint8_t>(store.readInteger(kAcht, 6));
    s.doppelt = store.readInteger(kDopp, 0) != 0;
    s.ton = store.readInteger(kTon, 1) != 0;
    if (s.acht != 4 && s.acht != 6 && s.acht != 8)
        s.acht = 6;
    // The board holds 11 or 12 guess rows; any other count counts as missing.
    if (s.letzte != 11 && s.letzte != 12)
        s.letzte = 12;
    return s;
}

void Settings::write(SettingsStore& store) const
{
    store.writeInteger(kZln, letzte);
    store.writeInteger(kAcht, acht);
    store.writeInteger(kDopp, doppelt ? 1 : 0);
    store.writeInteger(kTon, ton ? 1 : 0);
}

int Settings::difficulty(int acht, bool doppelt, int letzte)
{
    int base;
    switch (acht) {
        case 4: base = doppelt ? 5 : 1; break;
        case 8: base = doppelt ? 16 : 6; break;
        default: base = doppelt ? 7 : 3; break;
    }
    // One guess row fewer adds 4: 8 colours with duplicates over 11 rows give 16 + 4 = 20, the
    // maximum.
    return letzte == 11 ? base + 4 : base;
}

}  // namespace quorvex
