#include "platform/Log.h"

namespace quorvex {

// Messages go out as info, which these categories leave off until a rule switches them on.
Q_LOGGING_CATEGORY(lcSound, "quorvex.sound", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSettings, "quorvex.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcInstance, "quorvex.instance", QtWarningMsg)

}  // namespace quorvex
