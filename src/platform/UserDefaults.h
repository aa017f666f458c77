#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tandril {

// The user defaults store: one QSettings with the few value shapes the application stores, and a change
// signal per key so that bound settings follow writes made anywhere in the process.
class UserDefaults : public QObject {
    Q_OBJECT

public:
    // The native store of the current user (organisation and application "Tandril").
    explicit UserDefaults(QObject* parent = nullptr);
    // A store over one INI file; tests hand the model one in a temporary folder.
    explicit UserDefaults(const QString& iniFilePath, QObject* parent = nullptr);
    ~UserDefaults() override;

    bool contains(const QString& key) const;

    // No value when the key is absent or holds something else.
    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    // A text → text map; no value when absent, not a map, or when any value is not text.
    std::optional<QMap<QString, QString>> stringMap(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setData(const QString& key, const QByteArray& value);
    void setStringMap(const QString& key, const QMap<QString, QString>& value);
    void remove(const QString& key);

    // The file the store writes.
    QString fileName() const;
    // Whether the last write reached the file. While writes fail, the values written stay readable in this
    // process and each write tries the file again with all of them; they are lost if none succeeds.
    bool isWriting() const { return writing; }

Q_SIGNALS:
    void changed(const QString& key);
    // A write did not reach the file, after the previous one had: reason is the system's word for why.
    // Announced once for a spell of failing writes, not for each of them.
    void writeFailed(const QString& fileName, const QString& reason);

private:
    // A value to write, or none for a key to remove.
    using Change = std::optional<QVariant>;
    void store(const QString& key, const Change& change);
    // A new QSettings over the file holding what the current one holds.
    std::unique_ptr<QSettings> reopened() const;
    QString failureReason() const;

    std::function<std::unique_ptr<QSettings>()> opener;
    std::unique_ptr<QSettings> settings;
    bool writing = true;
};

} // namespace tandril
