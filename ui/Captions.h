#pragma once

#include <QString>

namespace quorvex {

// The application title; the two small windows copy it into their captions.
inline const QString kAppTitle = QStringLiteral("Quorvex");

// The main window's caption: the title plus space, no-break space, space. It tells the
// main window apart from the other two windows, and a second start asks for exactly it.
inline const QString kMainCaption =
    QStringLiteral("Quorvex") + QChar(0x20) + QChar(0xA0) + QChar(0x20);

// Names the single-instance lock and socket.
inline const QString kMutexName = QStringLiteral("AA4AD702-NUV140123-B652-50C7F685BE4C");

}  // namespace quorvex
