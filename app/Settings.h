// What the program remembers between starts: the folder each list showed and the two encodings
// chosen. The programs keep them where the system keeps a user's settings (on Windows the
// registry, under HKEY_CURRENT_USER\Software\konwpl, one key per edition); nothing is remembered
// until a program says where, so that a window made by a test neither reads nor writes them.
#pragma once

#include <QString>
#include <QVariant>
#include <memory>

#include "records/REKORDY.h"

class QSettings;

namespace konwpl {

// The names the settings are kept under.
inline constexpr char kSourceFolderKey[] = "Katalogi/zrodlowy";
inline constexpr char kDestinationFolderKey[] = "Katalogi/docelowy";
inline constexpr char kSourceEncodingKey[] = "Kodowanie/ze";
inline constexpr char kTargetEncodingKey[] = "Kodowanie/do";

// The programs: the user's settings of the edition's program.
void RememberForUser(Edition edition);
// The tests: an INI file of their own.
void RememberInFile(const QString& path);
// Nothing remembered (the start of every program until told otherwise).
void RememberNothing();

// The settings, or nothing when nothing is remembered.
std::unique_ptr<QSettings> OpenSettings();
// A setting's value, or an empty one; and a value kept (nothing happens when nothing is
// remembered).
QVariant RememberedValue(const char* key);
void Remember(const char* key, const QVariant& value);

}  // namespace konwpl
