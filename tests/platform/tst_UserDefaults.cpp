#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandril;

class UserDefaultsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString file() const { return folder.filePath(QStringLiteral("defaults.ini")); }

private Q_SLOTS:
    void init() { QFile::remove(file()); }

    void textSurvivesAReopen_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Ada Lovelace");
        QTest::newRow("empty") << QString();
        QTest::newRow("comma") << QStringLiteral("a, b,c");
        QTest::newRow("at sign") << QStringLiteral("@Variant(x)");
        QTest::newRow("non-ASCII and line feed") << QStringLiteral("Zoë\n“quoted”\t/path");
        QTest::newRow("number-like") << QStringLiteral("42");
    }
    void textSurvivesAReopen() {
        QFETCH(QString, text);
        UserDefaults(file()).setString(QStringLiteral("commitUsername.v1"), text);
        QCOMPARE(UserDefaults(file()).string(QStringLiteral("commitUsername.v1")),
                 std::optional<QString>(text));
    }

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
        raw.setValue(QStringLiteral("mixed"),
                     QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), 7}});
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
        const auto dateLongAgo = [&] {
            QFile written(file());
            QVERIFY(written.open(QIODevice::ReadWrite));
            QVERIFY(written.setFileTime(longAgo, QFileDevice::FileModificationTime));
        };
        dateLongAgo();
        defaults.setStringMap(QStringLiteral("files"), map);
        defaults.setData(QStringLiteral("data"), "x");
        QVERIFY(!writtenSince());
        defaults.setStringMap(QStringLiteral("files"), {{QStringLiteral("/repo"), QStringLiteral("b.txt")}});
        QVERIFY(writtenSince());
        QCOMPARE(UserDefaults(file()).stringMap(QStringLiteral("files"))->value(QStringLiteral("/repo")),
                 QStringLiteral("b.txt"));
    }
};

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "tst_UserDefaults.moc"
