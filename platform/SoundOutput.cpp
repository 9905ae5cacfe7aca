/*
 * Opens a shared library at run time and resolves the requested entry points in order, stopping at
 * the first one missing.
 */
#include "platform/SoundOutput.h"

#include <dlfcn.h>

namespace quorvex::sound {

bool loadLibrary(const char* file, std::initializer_list<Symbol> symbols, QString& error)
{
    // RTLD_NOW makes unresolved references fail here instead of at a later call.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = QStringLiteral("%1 not loaded: %2")
                    .arg(QString::fromUtf8(file), QString::fromLocal8Bit(dlerror()));
        return false;
    }
    for (const Symbol& s : symbols) {
        *s.slot = dlsym(handle, s.name);
        // Slots filled before a missing symbol keep their addresses, so only the return value
        // tells success.
        if (!*s.slot) {
            error = QStringLiteral("%1 lacks %2")
                        .arg(QString::fromUtf8(file), QString::fromUtf8(s.name));
            return false;
        }
    }
    return true;
}

}  // namespace quorvex::sound
