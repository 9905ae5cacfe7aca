#pragma once

#include <QByteArray>
#include <QString>

namespace quorvex {

// The user's documents folder, as the bytes of its path: a folder name need not be UTF-8
// (a home "/home/j\xF6rg"), and whatever comes from the environment or the user's files
// keeps its bytes. It is XDG_DOCUMENTS_DIR of user-dirs.dirs in the user's configuration
// folder ($XDG_CONFIG_HOME when that is an absolute path, else ~/.config), "$HOME/..." or
// an absolute path, without a slash at its end; anything else there (a relative path, a
// line that is no such value) counts as no entry, and then it is $HOME/Documents. Empty
// when HOME is unset, empty or no absolute path: the user has no home and so no documents
// folder; then `why` says so.
QByteArray documentsFolder(QString& why);

}  // namespace quorvex
