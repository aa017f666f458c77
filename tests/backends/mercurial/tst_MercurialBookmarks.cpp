#include "backends/mercurial/MercurialBackend.h"
#include "support/MercurialAliases.h"
#include "support/ScratchRepository.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

using namespace tandril;
using tandril::test::ScratchRepository;

using Dates = QMap<QString, QDateTime>;
Q_DECLARE_METATYPE(std::optional<tandril::Bookmark>)

namespace {

QDateTime utc(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

Bookmark bookmark(const QString& name, qint64 revision, const QString& node, bool active,
                  std::optional<QDateTime> date = std::nullopt) {
    return {name, revision, node, active, std::move(date), false};
}

QString nodeOf(const ScratchRepository& repository, const QString& revision) {
    return QString::fromUtf8(repository.hg({"log", "-r", revision, "-T", "{node}"}));
}

} // namespace

class MercurialBookmarksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesBookmarkFields_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<Bookmark>>("expected");

        const Dates dates{{QStringLiteral("n1"), utc(1700000000)}};
        QTest::newRow("every key, date from the map")
            << QByteArray(R"({"bookmark": "feature", "node": "n1", "rev": 4, "active": true})")
            << std::optional(bookmark("feature", 4, "n1", true, utc(1700000000)));
        QTest::newRow("node without a date") << QByteArray(R"({"bookmark": "feature", "node": "n2"})")
                                             << std::optional(bookmark("feature", 0, "n2", false));
        QTest::newRow("rev and active of another kind")
            << QByteArray(R"({"bookmark": "b", "node": "n1", "rev": "4", "active": 1})")
            << std::optional(bookmark("b", 0, "n1", false, utc(1700000000)));
        QTest::newRow("no name") << QByteArray(R"({"node": "n1", "rev": 4})") << std::optional<Bookmark>();
        QTest::newRow("no node") << QByteArray(R"({"bookmark": "b"})") << std::optional<Bookmark>();
        QTest::newRow("name not a string")
            << QByteArray(R"({"bookmark": 3, "node": "n1"})") << std::optional<Bookmark>();
        QTest::newRow("node not a string")
            << QByteArray(R"({"bookmark": "b", "node": null})") << std::optional<Bookmark>();
    }

    void parsesBookmarkFields() {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<Bookmark>, expected);
        const Dates dates{{QStringLiteral("n1"), utc(1700000000)}};
        QCOMPARE(MercurialBackend::parseBookmark(QJsonDocument::fromJson(json).object(), dates), expected);
    }

    void parsesDateLines_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<Dates>("expected");

        QTest::newRow("hgdate with an offset")
            << QByteArray("n1\t1700000000 -3600\n") << Dates{{"n1", utc(1700000000)}};
        QTest::newRow("two nodes, no final newline")
            << QByteArray("n1\t1700000000 0\nn2\t1600000000 7200")
            << Dates{{"n1", utc(1700000000)}, {"n2", utc(1600000000)}};
        QTest::newRow("a repeated node keeps its last date")
            << QByteArray("n1\t1700000000 0\nn1\t1700000500 0\n") << Dates{{"n1", utc(1700000500)}};
        QTest::newRow("fractional seconds")
            << QByteArray("n1\t1700000000.5 0\n")
            << Dates{{"n1", QDateTime::fromMSecsSinceEpoch(1700000000500, Qt::UTC)}};
        QTest::newRow("seconds alone, or after extra spaces")
            << QByteArray("n1\t1700000000\nn2\t  1600000000   0\n")
            << Dates{{"n1", utc(1700000000)}, {"n2", utc(1600000000)}};
        QTest::newRow("unparsable numbers ignored")
            << QByteArray("n1\tsoon 0\nn2\t17e\nn3\tinf 0\nn4\t0x10 0\nn5\t\t1700000000 0\n") << Dates{};
        QTest::newRow("lines without a tab or without a date ignored")
            << QByteArray("n1 1700000000 0\nn2\t\n\t1700000000\n") << Dates{};
        QTest::newRow("a date beyond any calendar ignored") << QByteArray("n1\t1e300 0\n") << Dates{};
        QTest::newRow("invalid UTF-8 counts as empty") << QByteArray("n1\t1700000000 0\n\xff") << Dates{};
    }

    void parsesDateLines() {
        QFETCH(QByteArray, data);
        QFETCH(Dates, expected);
        QCOMPARE(MercurialBackend::parseBookmarkDates(data), expected);
    }

    void loadsBookmarksWithDates() {
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.hg({"commit", "-A", "-q", "-m", "First", "-d", "1700000000 -3600"});
        repository.hg({"bookmark", "-i", "zeta"});
        repository.write(QStringLiteral("a.txt"), "two\n");
        repository.hg({"commit", "-q", "-m", "Second", "-d", "1700000300 0"});
        repository.hg({"bookmark", "alpha"});
        const QString first = nodeOf(repository, "0");
        const QString second = nodeOf(repository, "1");

        QCOMPARE(MercurialBackend::bookmarkDates(repository.path()),
                 (Dates{{first, utc(1700000000)}, {second, utc(1700000300)}}));
        QCOMPARE(MercurialBackend::loadBookmarks(repository.path()),
                 (QList<Bookmark>{bookmark("alpha", 1, second, true, utc(1700000300)),
                                  bookmark("zeta", 0, first, false, utc(1700000000))}));
    }

    void failingDateLookupLeavesBookmarksWithoutDates() {
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.hg({"commit", "-A", "-q", "-m", "First"});
        repository.hg({"bookmark", "feature"});
        const QString node = nodeOf(repository, "0");
        const test::MercurialAliases aliases(repository);
        aliases.shell(QStringLiteral("log"), "exit 3");

        QCOMPARE(MercurialBackend::bookmarkDates(repository.path()), Dates{});
        const QList<Bookmark> bookmarks = MercurialBackend::loadBookmarks(repository.path());
        QCOMPARE(bookmarks, QList<Bookmark>{bookmark("feature", 0, node, true)});
    }

    void noBookmarkOutputRunsNoDateLookup() {
        ScratchRepository repository(RepositoryKind::mercurial);
        const test::MercurialAliases aliases(repository);
        aliases.output(QStringLiteral("bookmarks"), QByteArray());
        const QString marker = repository.filePath(QStringLiteral(".hg/dates-looked-up"));
        aliases.shell(QStringLiteral("log"), "touch '" + marker.toUtf8() + "'");

        QCOMPARE(MercurialBackend::loadBookmarks(repository.path()), QList<Bookmark>());
        QVERIFY(!QFile::exists(marker));
    }

    void malformedBookmarkOutput_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("failure");

        QTest::newRow("object at the top level")
            << QByteArray(R"({"bookmark": "b", "node": "n"})")
            << QStringLiteral(
                   "Mercurial returned data that could not be read: bookmarks are not a JSON array");
        QTest::newRow("array holding a string")
            << QByteArray(R"(["b"])")
            << QStringLiteral(
                   "Mercurial returned data that could not be read: bookmarks are not a JSON array");
        QTest::newRow("syntax error") << QByteArray("[{") << QStringLiteral("unterminated object");
    }

    void malformedBookmarkOutput() {
        QFETCH(QByteArray, output);
        QFETCH(QString, failure);
        ScratchRepository repository(RepositoryKind::mercurial);
        const test::MercurialAliases aliases(repository);
        aliases.output(QStringLiteral("bookmarks"), output);
        try {
            MercurialBackend::loadBookmarks(repository.path());
            QFAIL("no failure was thrown");
        } catch (const Failure& error) {
            QCOMPARE(error.description(), failure);
        }
    }

    void rejectedExitStatusFails() {
        ScratchRepository repository(RepositoryKind::mercurial);
        const test::MercurialAliases aliases(repository);
        aliases.shell(QStringLiteral("bookmarks"), "echo broken >&2; exit 2");
        try {
            MercurialBackend::loadBookmarks(repository.path());
            QFAIL("no failure was thrown");
        } catch (const MercurialFailure& error) {
            QCOMPARE(error.description(),
                     QStringLiteral("hg bookmarks -Tjson exited with status 2.\n\nbroken"));
        }
    }
};

QTEST_GUILESS_MAIN(MercurialBookmarksTest)
#include "tst_MercurialBookmarks.moc"
