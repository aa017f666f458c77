#include "platform/UserDefaults.h"

#include <QVariantMap>

namespace tandril {

UserDefaults::UserDefaults(QObject* parent)
    : QObject(parent)
    , settings(std::make_unique<QSettings>(QStringLiteral("Tandril"), QStringLiteral("Tandril"))) {}

UserDefaults::UserDefaults(const QString& iniFilePath, QObject* parent)
    : QObject(parent)
    , settings(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat)) {}

UserDefaults::~UserDefaults() = default;

bool UserDefaults::contains(const QString& key) const {
    return settings->contains(key);
}

std::optional<QString> UserDefaults::string(const QString& key) const {
    const QVariant value = settings->value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const {
    const QVariant value = settings->value(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<QMap<QString, QString>> UserDefaults::stringMap(const QString& key) const {
    const QVariant value = settings->value(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QMap<QString, QString> result;
    const QVariantMap map = value.toMap();
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        if (entry.value().typeId() != QMetaType::QString)
            return std::nullopt;
        result.insert(entry.key(), entry.value().toString());
    }
    return result;
}

void UserDefaults::setString(const QString& key, const QString& value) {
    store(key, value);
}

void UserDefaults::setData(const QString& key, const QByteArray& value) {
    store(key, value);
}

void UserDefaults::setStringMap(const QString& key, const QMap<QString, QString>& value) {
    QVariantMap map;
    for (auto entry = value.cbegin(); entry != value.cend(); ++entry)
        map.insert(entry.key(), entry.value());
    store(key, map);
}

void UserDefaults::remove(const QString& key) {
    settings->remove(key);
    settings->sync();
    Q_EMIT changed(key);
}

void UserDefaults::store(const QString& key, const QVariant& value) {
    // A refresh stores the selected file again and again; rewriting and syncing the file for a value it
    // already holds would cost the main thread a disk flush each time. The write is announced all the same.
    if (!settings->contains(key) || settings->value(key) != value) {
        settings->setValue(key, value);
        settings->sync();
    }
    Q_EMIT changed(key);
}

} // namespace tandril
