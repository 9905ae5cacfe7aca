#pragma once

#include "game/Settings.h"
#include "platform/IniFile.h"

// The settings' section of a settings file, as the store the settings are read from and
// written to. `ini` stays owned by the caller; writes go into it and are saved by its save().
class IniSettingsStore final : public quorvex::SettingsStore {
public:
    explicit IniSettingsStore(quorvex::IniFile& ini) : ini_(ini) {}
    int readInteger(std::string_view key, int def) const override;
    void writeInteger(std::string_view key, int value) override;

private:
    quorvex::IniFile& ini_;
};
