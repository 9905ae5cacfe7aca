#pragma once

#include <QLoggingCategory>

// Diagnostics for whoever wonders why something did not happen. Info messages are silent
// unless switched on, e.g. QT_LOGGING_RULES="quorvex.*=true"; warnings show as before. Each
// message names what was not done and why.
namespace quorvex {

Q_DECLARE_LOGGING_CATEGORY(lcSound)  // quorvex.sound: why a sound was not heard
Q_DECLARE_LOGGING_CATEGORY(
    lcSettings)  // quorvex.settings: why the settings file was not read or written
Q_DECLARE_LOGGING_CATEGORY(lcInstance)  // quorvex.instance: why a second start found no first

}  // namespace quorvex
