/*
 * Puts the settings store through its paces on a real INI file in a temporary folder: text, bytes
 * and string maps, the change signal, skipped rewrites and failing writes. Most checks write
 * through one UserDefaults and read through another on the same path, so that the value does not
 * merely come back from the object that took it. The tests share one file, which init deletes
 * before each of them; the failing-write rows use folders of their own instead. Signals are
 * counted right after the call that causes them, with no event loop in between.
 */
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace tandril;

class UserDefaultsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // Only a path: the file comes into being when a store first writes to it.
    QString file() const { return folder.filePath(QStringLiteral("defaults.ini")); }

private Q_SLOTS:
    // QTest calls this before each test function and again before each data row, so no key of an
    // earlier run is left over. Before the first write there is no file, and the failed removal is
    // ignored.
    void init() { QFile::remove(file()); }

    // Each row is a text that INI storage could turn into something else. A comma separates list
    // entries, a leading @ starts QSettings' notation for other types, and an empty text has to
    // come back as a present value, not as a missing key.
    void textSurvivesAReopen_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Ada Lovelace");
        QTest::newRow("empty") << QString();
        QTest::newRow("comma") << QStringLiteral("a, b,c");
        QTest::newRow("at sign") << QStringLiteral("@Variant(x)");
        QTest::newRow("non-ASCII and line feed") << QStringLiteral("Zoë\n“quoted”\t/path");
        QTest::newRow("number-like") << QStringLiteral("42");
    }
    // The writing store is a temporary that ends with its statement, so a second object reads the
    // text.
    void textSurvivesAReopen() {
        QFETCH(QString, text);
        UserDefaults(file()).setString(QStringLiteral("commitUsername.v1"), text);
        QCOMPARE(UserDefaults(file()).string(QStringLiteral("commitUsername.v1")),
                 std::optional<QString>(text));
    }

    // A reader returns a value only if it was stored in the reader's own shape: bytes do not read
    // as text, nor text as bytes or a map. To the caller a mismatch looks just like a key that was
    // never set.
    void valuesOfAnotherShapeReadAsAbsent() {
        UserDefaults defaults(file());
        defaults.setData(QStringLiteral("d"), QByteArray("[1]"));
        defaults.setString(QStringLiteral("s"), QStringLiteral("text"));
        QCOMPARE(defaults.data(QStringLiteral("d")), std::optional<QByteArray>("[1]"));
        QCOMPARE(defaults.string(QStringLiteral("d")), std::nullopt);
        QCOMPARE(defaults.data(QStringLiteral("s")), std::nullopt);
        QCOMPARE(defaults.stringMap(QStringLiteral("s")), std::nullopt);
        QCOMPARE(defaults.string(QStringLiteral("missing")), std::nullopt);
    }

    void mapsOfTextOnly() {
        const QMap<QString, QString> map{{QStringLiteral("/repo one"), QStringLiteral("a/b.txt")},
                                         {QStringLiteral("/ünï"), QStringLiteral("c")}};
        UserDefaults(file()).setStringMap(QStringLiteral("m"), map);
        QCOMPARE(UserDefaults(file()).stringMap(QStringLiteral("m")), std::optional(map));

        // One value that is no text makes the whole map unreadable.
        QSettings raw(file(), QSettings::IniFormat);
        // Written past the store with plain QSettings, because setStringMap takes text values only
        // and could not produce the number under b.
        raw.setValue(QStringLiteral("mixed"),
                     QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), 7}});
        // Brings the raw write to the file now; QSettings would otherwise put it off until its
        // event loop or destructor runs.
        raw.sync();
        QCOMPARE(UserDefaults(file()).stringMap(QStringLiteral("mixed")), std::nullopt);
    }

    void everyWriteAnnouncesItsKey() {
        UserDefaults defaults(file());
        QSignalSpy changed(&defaults, &UserDefaults::changed);
        defaults.setString(QStringLiteral("a"), QStringLiteral("1"));
        defaults.setString(QStringLiteral("a"), QStringLiteral("1"));
        defaults.setData(QStringLiteral("b"), "x");
        defaults.setStringMap(QStringLiteral("c"), {});
        defaults.remove(QStringLiteral("a"));
        // Five calls give five signals: the second, identical write of a counts, and so does the
        // removal.
        QCOMPARE(changed.count(), 5);
        const QStringList keys{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b"),
                               QStringLiteral("c"), QStringLiteral("a")};
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(changed.at(i).at(0).toString(), keys.at(i));
        QVERIFY(!defaults.contains(QStringLiteral("a")));
        QVERIFY(!UserDefaults(file()).contains(QStringLiteral("a")));
    }

    // The file is written again for a changed value only: a refresh stores the selected file each time,
    // mostly the one it holds already. A file dated long ago shows whether it was written since.
    void anUnchangedValueLeavesTheFileAlone() {
        UserDefaults defaults(file());
        const QMap<QString, QString> map{{QStringLiteral("/repo"), QStringLiteral("a.txt")}};
        defaults.setStringMap(QStringLiteral("files"), map);
        defaults.setData(QStringLiteral("data"), "x");
        const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(946684800, Qt::UTC);
        const auto writtenSince = [&] { return QFileInfo(file()).lastModified() != longAgo; };
        // QVERIFY inside a lambda returns from the lambda only, so a failure in here is recorded
        // while the test function goes on.
        const auto dateLongAgo = [&] {
            QFile written(file());
            // The file must be open for its time to be set. ReadWrite keeps the content, where
            // WriteOnly alone would empty the file.
            QVERIFY(written.open(QIODevice::ReadWrite));
            QVERIFY(written.setFileTime(longAgo, QFileDevice::FileModificationTime));
        };
        dateLongAgo();
        defaults.setStringMap(QStringLiteral("files"), map);
        defaults.setData(QStringLiteral("data"), "x");
        QVERIFY(!writtenSince());
        // Same key and same repository, but a.txt becomes b.txt: this difference has to reach the
        // file.
        defaults.setStringMap(QStringLiteral("files"), {{QStringLiteral("/repo"), QStringLiteral("b.txt")}});
        QVERIFY(writtenSince());
        QCOMPARE(UserDefaults(file()).stringMap(QStringLiteral("files"))->value(QStringLiteral("/repo")),
                 QStringLiteral("b.txt"));
    }

    // A store whose file cannot be written says so once, naming the file and why; what was written stays
    // readable meanwhile, and the first write that reaches the file again writes all of it.
    void aWriteThatCannotReachTheFileIsAnnounced_data() {
        QTest::addColumn<bool>("readOnly");
        // Just a fragment of the announced message, which is matched with contains.
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder replaced by a file") << false << QStringLiteral("Not a directory");
        QTest::newRow("read-only folder") << true << QStringLiteral("is not writable");
    }
    void aWriteThatCannotReachTheFileIsAnnounced() {
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        if (readOnly && ::geteuid() == 0)
            QSKIP("Root writes into a read-only folder.");
        // A folder of each row's own: QSettings keeps what it knows of a file for the whole process.
        const QString config = folder.filePath(QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(config));
        const QString path = config + QStringLiteral("/Tandril.conf");
        UserDefaults defaults(path);
        QSignalSpy failures(&defaults, &UserDefaults::writeFailed);
        // These two writes succeed and leave kept=stored and gone=stored in the file, to compare
        // against once writing fails.
        defaults.setString(QStringLiteral("kept"), QStringLiteral("stored"));
        defaults.setString(QStringLiteral("gone"), QStringLiteral("stored"));
        QVERIFY(defaults.isWriting());

        // Puts the file out of reach. One row takes away write permission; the other moves the
        // folder aside and sets a plain file in its place, so that the path leads through
        // something that is no directory.
        const auto block = [&] {
            if (readOnly) {
                // The file too: where the file can be written, QSettings writes it in place.
                QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
                // The execute bit stays, so that the path inside can still be looked up; without
                // the write bit no new file can be created beside it.
                QVERIFY(QFile::setPermissions(config, QFile::ReadOwner | QFile::ExeOwner));
                return;
            }
            QVERIFY(QDir().rename(config, config + QStringLiteral(".away")));
            QFile blocker(config);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        };
        // Undoes block in reverse: the folder becomes writable before the file does, and the
        // blocking file has to go before the folder can take its name back.
        const auto unblock = [&] {
            if (readOnly) {
                QVERIFY(
                    QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
                QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
                return;
            }
            QVERIFY(QFile::remove(config));
            QVERIFY(QDir().rename(config + QStringLiteral(".away"), config));
        };
        block();
        defaults.setString(QStringLiteral("new"), QStringLiteral("unwritten"));
        QCOMPARE(failures.count(), 1);
        QCOMPARE(failures.at(0).at(0).toString(), path);
        QVERIFY2(failures.at(0).at(1).toString().contains(reason),
                 qPrintable(failures.at(0).at(1).toString()));
        QVERIFY(!defaults.isWriting());
        // Two more changes while the file is still blocked: they count in memory, but the number
        // of failures stays at 1.
        defaults.remove(QStringLiteral("gone"));
        defaults.setString(QStringLiteral("kept"), QStringLiteral("changed"));
        QCOMPARE(failures.count(), 1);
        QCOMPARE(defaults.string(QStringLiteral("new")), std::optional<QString>(QStringLiteral("unwritten")));
        QCOMPARE(defaults.string(QStringLiteral("kept")), std::optional<QString>(QStringLiteral("changed")));
        QVERIFY(!defaults.contains(QStringLiteral("gone")));

        unblock();
        // Nothing of it reached the file (a store in this process would read what the others hold).
        QFile stored(path);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray bytes = stored.readAll();
        // The removal of gone happened in memory only, so its old line still stands in the file.
        QVERIFY2(bytes.contains("gone=stored") && !bytes.contains("unwritten"), bytes.constData());
        defaults.setString(QStringLiteral("last"), QStringLiteral("written"));
        QVERIFY(defaults.isWriting());
        const UserDefaults reopened(path);
        QCOMPARE(reopened.string(QStringLiteral("new")), std::optional<QString>(QStringLiteral("unwritten")));
        QCOMPARE(reopened.string(QStringLiteral("kept")), std::optional<QString>(QStringLiteral("changed")));
        QCOMPARE(reopened.string(QStringLiteral("last")), std::optional<QString>(QStringLiteral("written")));
        QVERIFY(!reopened.contains(QStringLiteral("gone")));

        // A new spell of failing writes is announced again.
        block();
        defaults.setString(QStringLiteral("again"), QStringLiteral("unwritten"));
        QCOMPARE(failures.count(), 2);
        // Also lets the temporary folder be deleted at the end, which needs write permission in
        // the folders below it.
        unblock();
    }
};

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "tst_UserDefaults.moc"
