// Fuzz target for the settings file: any bytes as the file, read, the four settings written,
// saved and read again. What was written reads back, everything else reads as before, a
// refused save leaves the file as it was, a second save of the same values changes no byte,
// and the file never grows past what its reader takes. Then the same bytes as the window
// reads and writes them: the settings read are ones the board can be built for, and once
// written back they read as they were.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/Settings.h"
#include "platform/IniFile.h"
#include "ui/SettingsFile.h"

using quorvex::IniFile;
using quorvex::Settings;

namespace {

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "settings fuzz: %s\n", what);
        std::abort();
    }
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Names to look up: the settings, near misses of them, and names other files use.
const char* const kSections[] = {"Setup", "sETUP", "Other", "Setup2"};
const char* const kKeys[] = {"zln", "acht", "dopp", "ton", "ZLN", "a", "zlnx"};
constexpr int kProbes = int(std::size(kSections) * std::size(kKeys));

// The first two sections are "Setup" in any case, the first five keys the four written.
bool isWritten(int section, int key)
{
    return section < 2 && key < 5;
}

const char* const kWritten[] = {"zln", "acht", "dopp", "ton"};

void probe(const IniFile& ini, int* out)
{
    int i = 0;
    for (const char* s : kSections)
        for (const char* k : kKeys)
            out[i++] = ini.readInteger(QLatin1String(s), QLatin1String(k), -123456789);
}

void writeInput(const QString& path, const QByteArray& input)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write input");
    require(file.write(input) == input.size(), "cannot write input");
}

Settings readSettings(const QString& path)
{
    IniFile ini(path);
    return Settings::read(IniSettingsStore(ini));
}

void settingsReadAndWrittenBack(const QString& path, const QByteArray& input)
{
    writeInput(path, input);
    const Settings read = readSettings(path);
    require(read.acht == 4 || read.acht == 6 || read.acht == 8, "a colour count out of range");
    require(read.letzte == 11 || read.letzte == 12, "a row count out of range");
    IniFile out(path, IniFile::For::Writing);
    IniSettingsStore store(out);
    read.write(store);
    if (!out.save()) {
        require(contents(path) == input, "a refused save changed the file");
        return;
    }
    require(readSettings(path) == read, "the settings written did not read back");
}

QString folder()
{
    // One folder for the whole run, in the temporary folder (run.sh gives one on a memory file
    // system where there is one, and removes it: the fuzzer may end without destructors).
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quorvex-fuzz-XXXXXX"));
    return dir.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > std::size_t(IniFile::kMaxSize) + 16)
        return 0;
    const QString path = folder() + QStringLiteral("/Qvrx_Stg.ini");
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    writeInput(path, input);

    // The values written come from the input too, so all lengths of number occur.
    int values[4];
    for (int i = 0; i < 4; ++i) {
        std::uint32_t v = 0;
        for (int b = 0; b < 4; ++b)
            v = v << 8 | (size > std::size_t(i * 4 + b) ? data[size - 1 - (i * 4 + b)] : 0);
        values[i] = int(v);
    }

    int before[kProbes];
    IniFile ini(path);
    probe(ini, before);
    for (int i = 0; i < 4; ++i)
        ini.writeInteger(QStringLiteral("Setup"), QLatin1String(kWritten[i]), values[i]);
    const bool saved = ini.save();
    const QByteArray first = contents(path);
    require(first.size() <= IniFile::kMaxSize || (!saved && first == input),
            "file past the size limit");
    if (!saved) {
        require(first == input, "a refused save changed the file");
        settingsReadAndWrittenBack(path, input);
        return 0;
    }

    int after[kProbes];
    IniFile again(path);
    probe(again, after);
    int p = 0;
    for (int s = 0; s < int(std::size(kSections)); ++s) {
        for (int k = 0; k < int(std::size(kKeys)); ++k, ++p) {
            if (!isWritten(s, k)) {
                require(after[p] == before[p], "another value changed");
                continue;
            }
            // "ZLN" is the same key as "zln".
            const int which = k < 4 ? k : 0;
            require(after[p] == values[which], "a written value did not read back");
        }
    }

    for (int i = 0; i < 4; ++i)
        again.writeInteger(QStringLiteral("Setup"), QLatin1String(kWritten[i]), values[i]);
    require(again.save(), "the second save failed");
    require(contents(path) == first, "the second save changed bytes");
    settingsReadAndWrittenBack(path, input);
    return 0;
}
