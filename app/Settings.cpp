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
    const std::unique_ptr<QSettings> settings = OpenSettings();
    return settings ? settings->value(QLatin1String(key)) : QVariant();
}

void Remember(const char* key, const QVariant& value) {
    if (const std::unique_ptr<QSettings> settings = OpenSettings()) {
        settings->setValue(QLatin1String(key), value);
    }
}

}  // namespace konwpl
