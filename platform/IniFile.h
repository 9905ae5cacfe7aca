#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace quorvex {

// A settings file in the Windows INI format, read and written by the rules of the Windows
// private-profile functions:
// - "[name]" opens a section; "key=value" lines belong to the section above them; lines
//   starting with ';' or '#' are comments.
// - Section and key names compare without regard to ASCII case; the first matching section
//   and, inside it, the first matching key count.
// - Blanks around names and values are dropped; a value in double quotes loses the quotes.
//
// The file is loaded once by the constructor and kept as its lines, each with its own line
// ending. Writes change those lines in place, so everything else in the file (other sections
// and keys, comments, blank lines, their order, their bytes and line endings, a last line
// without one) survives; save() puts the lines back in one atomic step. Lines that writes
// add end in CR LF.
//
// Names are ASCII text without line breaks, without ']' in a section name, without '=' in a
// key name, and without blanks at either end; a read with any other name gives the default
// and a write with it is dropped, so no name can add or split lines.
class IniFile {
public:
    // What is read from the file at most; a larger file is treated as missing.
    static constexpr qint64 kMaxSize = 1024 * 1024;

    // What the file is loaded for: to read settings from it, when the log says why the
    // defaults apply (no file, or one that was not read); or to write settings into it and
    // save, when only a save that is not made says why.
    enum class For { Reading, Writing };

    // Loads `path` if it is a regular file of at most kMaxSize bytes. A missing file, one
    // that cannot be read, a symbolic link, a directory or other special file in its place,
    // or a file that is too large all read as empty.
    explicit IniFile(const QByteArray& path, For use = For::Reading);
    // The same for a path given as text, in the encoding of file names.
    explicit IniFile(const QString& path, For use = For::Reading);

    // The value as a 32-bit integer: decimal with an optional sign, or hexadecimal after "$",
    // "0x" or "0X" (the sign, if any, comes first). A missing key, an empty value, a value
    // that is not wholly a number and a number outside the range of int give `def`.
    int readInteger(const QString& section, const QString& key, int def) const;
    // readInteger with `def` as 0 or 1; any value other than 0 is true.
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Replaces the value of the first matching key in place. A key that is missing is added
    // after the last key line of the first matching section; a section that is missing is
    // added at the end of the file, holding the key.
    void writeInteger(const QString& section, const QString& key, int value);
    // Writes "1" for true and "0" for false.
    void writeBool(const QString& section, const QString& key, bool value);

    // Writes all lines, creating the parent folder if needed. The file is replaced in one
    // step: after a failure the old file is still there as it was, and no part of the new
    // one is left. Where the folder takes no new file from this user but the file may be
    // written, it is written in place instead; a full disk or a size limit then leaves the old
    // contents as they were too, but a save cut off in the middle can leave a mix of old and
    // new bytes. Only a regular file of this user, or no file at all, is replaced: a file
    // that is there but was not loaded (unreadable, too large, a symbolic link, not a regular
    // file) or that belongs to another user is never touched, nor is anything a link points
    // to. A save that would make the file larger than kMaxSize is refused, so the file stays
    // one its reader takes. Temporary files an interrupted save of this program left beside
    // the file are removed once they are minutes old; a younger one may be another copy's
    // save under way, and temporary files of other programs are left alone. Several copies
    // may save the one file at once: each save is made, and the file is whole. Returns
    // whether the file was written.
    bool save();

private:
    struct Line {
        QByteArray text;  // without its line ending
        QByteArray end;   // "\r\n", "\n", or empty for a last line without one
    };
    void insertLine(qsizetype at, const QByteArray& text);
    QByteArray* valueLine(const QByteArray& section, const QByteArray& key);
    const QByteArray* valueLine(const QByteArray& section, const QByteArray& key) const;
    void writeValue(const QString& section, const QString& key, const QByteArray& value);

    QByteArray path_;  // the bytes of the file's name: a folder name need not be UTF-8
    QByteArray bom_;   // a UTF-8 byte order mark the file began with, written back as it was
    QList<Line> lines_;
    bool keepFile_ = false;  // a file is there that could not be loaded
    QString unread_;         // why it was not, when the log has not said it yet
};

}  // namespace quorvex
