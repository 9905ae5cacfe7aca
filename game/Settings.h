#pragma once

#include <cstdint>
#include <string_view>

namespace quorvex {

// Where the settings are kept: integer values by key, all in one section of the settings file.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The value of `key`; `def` when the key is missing or its value is no number.
    virtual int readInteger(std::string_view key, int def) const = 0;
    // Sets `key` to `value`.
    virtual void writeInteger(std::string_view key, int value) = 0;
};

// The player's settings, with the values they have before the settings file is read. They
// change only on the settings screen, while no game runs.
struct Settings {
    std::uint8_t acht = 6;     // colours in play: 4, 6 or 8
    bool doppelt = false;      // a colour may occur twice in the code and in a guess row
    std::int32_t letzte = 11;  // guess rows, 11 or 12; also the index of the last one
    bool ton = true;           // sounds are played

    // The settings file's section, and its keys in the order write() writes them.
    static constexpr std::string_view kSection = "Setup";
    static constexpr std::string_view kZln = "zln";    // letzte
    static constexpr std::string_view kAcht = "acht";  // acht
    static constexpr std::string_view kDopp = "dopp";  // doppelt, 0 or 1
    static constexpr std::string_view kTon = "ton";    // ton, 0 or 1

    // The settings `store` holds. A missing key gives the reader's default: 12 rows, 6 colours,
    // no duplicates, sound on. Of the colour count only the low 8 bits count; a count other
    // than 4, 6 or 8 is 6, and a row count other than 11 or 12 is 12. Any number other than 0
    // switches duplicates or sound on.
    static Settings read(const SettingsStore& store);
    // Writes the four keys into `store`: the counts in decimal, the switches as 1 or 0.
    void write(SettingsStore& store) const;

    // The difficulty number 1..20 for these settings.
    int difficulty() const { return difficulty(acht, doppelt, letzte); }
    static int difficulty(int acht, bool doppelt, int letzte);

    bool operator==(const Settings&) const = default;
};

}  // namespace quorvex
