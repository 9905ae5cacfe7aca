/*
 * Passes the settings' integers to and from the ini file, all under the one section
 * Settings::kSection.
 */
#include "ui/SettingsFile.h"

#include <QString>

using quorvex::Settings;

namespace {
QLatin1String latin1(std::string_view name)
{
    // The result only points at name's characters, so they must outlive it.
    return QLatin1String(name.data(), qsizetype(name.size()));
}
}  // namespace

int IniSettingsStore::readInteger(std::string_view key, int def) const
{
    return ini_.readInteger(latin1(Settings::kSection), latin1(key), def);
}

void IniSettingsStore::writeInteger(std::string_view key, int value)
{
    ini_.writeInteger(latin1(Settings::kSection), latin1(key), value);
}
