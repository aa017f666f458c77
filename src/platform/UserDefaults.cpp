#include "platform/UserDefaults.h"

#include <QFile>
#include <QSaveFile>
#include <QVariantMap>

namespace tandril {

UserDefaults::UserDefaults(QObject* parent)
    : QObject(parent)
    , opener([] { return std::make_unique<QSettings>(QStringLiteral("Tandril"), QStringLiteral("Tandril")); })
    , settings(opener()) {}

UserDefaults::UserDefaults(const QString& iniFilePath, QObject* parent)
    : QObject(parent)
    , opener([iniFilePath] { return std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat); })
    , settings(opener()) {}

UserDefaults::~UserDefaults() = default;

// True for a value of any type, so contains can hold while string, data and stringMap each return
// no value for the key.
bool UserDefaults::contains(const QString& key) const {
    return settings->contains(key);
}

std::optional<QString> UserDefaults::string(const QString& key) const {
    const QVariant value = settings->value(key);
    // An absent key yields an invalid QVariant, whose type is not QString either, so this one
    // check covers both cases.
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
        // One entry that is not text rejects the whole map: {"a": "x", "b": 3} gives no value, not
        // {"a": "x"}.
        if (entry.value().typeId() != QMetaType::QString)
            return std::nullopt;
        result.insert(entry.key(), entry.value().toString());
    }
    return result;
}

QString UserDefaults::fileName() const {
    return settings->fileName();
}

void UserDefaults::setString(const QString& key, const QString& value) {
    store(key, QVariant(value));
}

void UserDefaults::setData(const QString& key, const QByteArray& value) {
    store(key, QVariant(value));
}

void UserDefaults::setStringMap(const QString& key, const QMap<QString, QString>& value) {
    QVariantMap map;
    for (auto entry = value.cbegin(); entry != value.cend(); ++entry)
        map.insert(entry.key(), entry.value());
    store(key, QVariant(map));
}

void UserDefaults::remove(const QString& key) {
    store(key, std::nullopt);
}

void UserDefaults::store(const QString& key, const Change& change) {
    // A refresh stores the selected file again and again; rewriting and syncing the file for a value it
    // already holds would cost the main thread a disk flush each time. The write is announced all the same.
    const bool same =
        change ? settings->contains(key) && settings->value(key) == *change : !settings->contains(key);
    if (same && writing) {
        Q_EMIT changed(key);
        return;
    }
    if (change)
        settings->setValue(key, *change);
    else
        settings->remove(key);
    // QSettings keeps its first failure as its status for good: after one, only a fresh one can say
    // whether this write reached the file.
    if (!writing)
        settings = reopened();
    settings->sync();
    // A file that could not be parsed when it was read leaves FormatError, which no write changes.
    const bool reached = settings->status() != QSettings::AccessError;
    if (!reached && writing)
        Q_EMIT writeFailed(settings->fileName(), failureReason());
    writing = reached;
    Q_EMIT changed(key);
}

std::unique_ptr<QSettings> UserDefaults::reopened() const {
    std::unique_ptr<QSettings> fresh = opener();
    const QStringList keys = settings->allKeys();
    for (const QString& key : fresh->allKeys()) {
        if (!keys.contains(key))
            fresh->remove(key);
    }
    for (const QString& key : keys)
        fresh->setValue(key, settings->value(key));
    return fresh;
}

QString UserDefaults::failureReason() const {
    // QSettings says only that it could not write; a write of our own beside the file says why (a folder
    // that is read-only or not a folder, a full disk). Nothing of it is kept.
    QSaveFile probe(settings->fileName());
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    const QByteArray filler(64 * 1024, ' ');
    if (probe.write(filler) != filler.size() || !probe.flush())
        return probe.errorString();
    probe.cancelWriting();
    return tr("The file could not be written.");
}

} // namespace tandril
