#include "app/Settings.h"

#include <QSettings>

namespace konwpl {

namespace {

enum class Store { Nothing, User, File };

struct Where {
    Store store = Store::Nothing;
    QString name;  // the program's name, or the INI file's path
};

Where& Current() {
    static Where where;
    return where;
}

// Whether the store holds anything yet. On Windows Qt creates the program's registry key as soon
// as it reads from it: a program started and closed with nothing chosen leaves no key behind
// (the uninstaller leaves HKEY_CURRENT_USER as it found it).
bool Kept() {
#ifdef Q_OS_WIN
    const Where& where = Current();
    if (where.store == Store::User) {
        QSettings software(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat);
        software.beginGroup(QStringLiteral("konwpl"));
        return software.childGroups().contains(where.name, Qt::CaseInsensitive);
    }
#endif
    return true;
}

}  // namespace

void RememberForUser(Edition edition) {
    Current() = {Store::User, edition == Edition::Export ? QStringLiteral("konwpl-eksport")
                                                         : QStringLiteral("konwpl")};
}

void RememberInFile(const QString& path) {
    Current() = {Store::File, path};
}

void RememberNothing() {
    Current() = {};
}

std::unique_ptr<QSettings> OpenSettings() {
    const Where& where = Current();
    switch (where.store) {
        case Store::Nothing:
            return nullptr;
        case Store::User:
            return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                               QStringLiteral("konwpl"), where.name);
        case Store::File:
            return std::make_unique<QSettings>(where.name, QSettings::IniFormat);
    }
    return nullptr;
}

QVariant RememberedValue(const char* key) {
    if (!Kept()) {
        return {};
    }
    const std::unique_ptr<QSettings> settings = OpenSettings();
    return settings ? settings->value(QLatin1String(key)) : QVariant();
}

void Remember(const char* key, const QVariant& value) {
    if (const std::unique_ptr<QSettings> settings = OpenSettings()) {
        settings->setValue(QLatin1String(key), value);
    }
}

}  // namespace konwpl
