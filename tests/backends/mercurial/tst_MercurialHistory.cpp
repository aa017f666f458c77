/*
 * Checks how Mercurial history becomes Changeset values, at three depths. Single JSON objects go
 * straight to parseChangeset and are compared with a whole expected optional. Raw bytes, put in
 * place of what hg log prints, go through loadHistory and give either a list of nodes or a
 * Failure. Real commits in a scratch repository then go through hg itself. Expectations for
 * partial input start from one fallback changeset, so that a row spells out just the fields that
 * differ from it.
 */
#include "backends/mercurial/MercurialBackend.h"
#include "support/MercurialAliases.h"
#include "support/ScratchRepository.h"

#include <QJsonDocument>
#include <QTest>

using namespace tandril;
using tandril::test::ScratchRepository;

Q_DECLARE_METATYPE(std::optional<tandril::Changeset>)

namespace {

QJsonObject object(const QByteArray& json) {
    // Text that fails to parse gives an empty object here, not an error, so a typo in a row's JSON
    // would look like a changeset without a node.
    return QJsonDocument::fromJson(json).object();
}

QDateTime utc(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// A changeset with every fallback, for the rows to adjust.
Changeset fallback(const QString& node = QStringLiteral("abc")) {
    // The revision, summary, description and lists are left as a default Changeset has them, so
    // those defaults are part of what the rows expect.
    Changeset changeset;
    changeset.node = node;
    changeset.author = QStringLiteral("Unknown");
    changeset.branch = QStringLiteral("default");
    changeset.date = utc(0);
    return changeset;
}

template <typename Change>
Changeset with(Change change) {
    Changeset changeset = fallback();
    change(changeset);
    return changeset;
}

} // namespace

class MercurialHistoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesChangesetFields_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<Changeset>>("expected");

        Changeset full;
        full.revision = 7;
        full.node = QStringLiteral("1f0e");
        full.summary = QStringLiteral("Fix the parser");
        full.description = QStringLiteral("Fix the parser\n\nLonger text.");
        full.author = QStringLiteral("Ann <ann@example.com>");
        full.date = utc(1700000000);
        full.branch = QStringLiteral("stable");
        full.bookmarks = {QStringLiteral("feature")};
        full.tags = {QStringLiteral("tip"), QStringLiteral("v1.0")};
        full.files = {QStringLiteral("a.txt"), QStringLiteral("dir/b c.txt")};
        // The raw string leaves the newline escapes for the JSON reader to decode, while the
        // expected literals hold real newlines. The offset -3600 does not move the expected
        // instant, which stays at 1700000000 seconds in UTC.
        QTest::newRow("every key")
            << QByteArray(R"({"rev": 7, "node": "1f0e", "desc": "Fix the parser\n\nLonger text.",
            "user": "Ann <ann@example.com>", "date": [1700000000, -3600], "branch": "stable",
            "bookmarks": ["feature"], "tags": ["tip", "v1.0"], "files": ["a.txt", "dir/b c.txt"],
            "phase": "draft"})")
            << std::optional(full);

        QTest::newRow("node alone") << QByteArray(R"({"node": "abc"})") << std::optional(fallback());
        // Without a usable node there is no changeset at all, whereas the other keys, when bad,
        // cost just their own value.
        QTest::newRow("no node") << QByteArray(R"({"rev": 1, "desc": "x"})") << std::optional<Changeset>();
        QTest::newRow("node not a string") << QByteArray(R"({"node": 12})") << std::optional<Changeset>();

        // Nothing is converted between kinds: the string "7" does not become revision 7, nor the
        // string of two numbers a date.
        QTest::newRow("every other key of another kind")
            << QByteArray(R"({"node": "abc", "desc": 5, "date": "1700000000 0", "rev": "7", "user": null,
                "branch": ["x"], "bookmarks": "feature", "tags": {}, "files": true})")
            << std::optional(fallback());
        // One bad element empties its whole list: ["a", 1] gives no bookmarks, not the single "a".
        QTest::newRow("lists with a non-string are empty")
            << QByteArray(R"({"node": "abc", "bookmarks": ["a", 1], "tags": [null], "files": ["a", ["b"]]})")
            << std::optional(fallback());
        QTest::newRow("empty date array")
            << QByteArray(R"({"node": "abc", "date": []})") << std::optional(fallback());
        QTest::newRow("date array with a string")
            << QByteArray(R"({"node": "abc", "date": [1700000000, "0"]})") << std::optional(fallback());
        QTest::newRow("fractional date seconds kept")
            << QByteArray(R"({"node": "abc", "date": [1700000000.25, 0]})")
            << std::optional(with(
                   [](Changeset& c) { c.date = QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC); }));
        QTest::newRow("fractional revision cut towards zero")
            << QByteArray(R"({"node": "abc", "rev": 3.7})")
            << std::optional(with([](Changeset& c) { c.revision = 3; }));
        QTest::newRow("revision -1 of the null changeset")
            << QByteArray(R"({"node": "abc", "rev": -1})")
            << std::optional(with([](Changeset& c) { c.revision = -1; }));

        // The description keeps the text whole; the summary alone drops the two leading newlines
        // and stops at the next one, which gives "First".
        QTest::newRow("summary skips leading empty lines")
            << QByteArray(R"({"node": "abc", "desc": "\n\nFirst\nSecond"})")
            << std::optional(with([](Changeset& c) {
                   c.description = QStringLiteral("\n\nFirst\nSecond");
                   c.summary = QStringLiteral("First");
               }));
        // The summary ends at the first newline without a carriage return before it, here the one
        // after Two, so it holds a CR LF itself.
        QTest::newRow("CR LF does not end the summary")
            << QByteArray(R"({"node": "abc", "desc": "One\r\nTwo\nThree"})")
            << std::optional(with([](Changeset& c) {
                   c.description = QStringLiteral("One\r\nTwo\nThree");
                   c.summary = QStringLiteral("One\r\nTwo");
               }));
        QTest::newRow("summary keeps spaces, description of newlines alone")
            << QByteArray(R"({"node": "abc", "desc": "\n\n"})")
            << std::optional(with([](Changeset& c) { c.description = QStringLiteral("\n\n"); }));
    }

    void parsesChangesetFields() {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<Changeset>, expected);
        QCOMPARE(MercurialBackend::parseChangeset(object(json)), expected);
    }

    // What hg log printed, and the history or the failure that comes of it.
    void readsHistoryOutput_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<QString>("failure");

        // No output at all counts as an empty history, unlike the lone newline in the last row,
        // which is a failure.
        QTest::newRow("no bytes") << QByteArray() << QStringList() << QString();
        QTest::newRow("empty array") << QByteArray("[\n]\n") << QStringList() << QString();
        QTest::newRow("objects without node skipped, order kept")
            << QByteArray(R"([{"node": "b"}, {"rev": 1}, {"node": "a"}])") << QStringList{"b", "a"}
            << QString();
        QTest::newRow("object at the top level")
            << QByteArray(R"({"node": "a"})") << QStringList()
            << QStringLiteral("Mercurial returned data that could not be read: history is not a JSON array");
        QTest::newRow("array holding a non-object")
            << QByteArray(R"([{"node": "a"}, 3])") << QStringList()
            << QStringLiteral("Mercurial returned data that could not be read: history is not a JSON array");
        // The expected text is Qt's own wording of the JSON error, so a Qt that words it
        // differently breaks this row and the next.
        QTest::newRow("syntax error carries the reader's message")
            << QByteArray(R"([{"node": "a"},])") << QStringList()
            << QStringLiteral("object is missing after a comma");
        QTest::newRow("white space alone is a syntax error")
            << QByteArray("\n") << QStringList() << QStringLiteral("illegal value");
    }

    void readsHistoryOutput() {
        QFETCH(QByteArray, output);
        QFETCH(QStringList, nodes);
        QFETCH(QString, failure);
        ScratchRepository repository(RepositoryKind::mercurial);
        const test::MercurialAliases aliases(repository);
        aliases.output(QStringLiteral("log"), output);
        try {
            QStringList loaded;
            for (const Changeset& changeset : MercurialBackend::loadHistory(repository.path(), 250))
                loaded.append(changeset.node);
            // Reached when loadHistory did not throw. Rows that expect a failure list no nodes, so
            // without this check an error swallowed into an empty history would pass the
            // comparison below.
            QVERIFY2(failure.isEmpty(), "no failure was thrown");
            QCOMPARE(loaded, nodes);
        } catch (const Failure& error) {
            QCOMPARE(error.description(), failure);
        }
    }

    void loadsRealHistory() {
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(QStringLiteral("a.txt"), "one\n");
        // The three commits become revisions 0, 1 and 2: this one, the one hg tag makes to record
        // v1.0, and Second.
        repository.hg(
            {"commit", "-A", "-q", "-m", "First\n\nBody", "-d", "1700000000 -3600", "-u", "Ann <a@x>"});
        // The tag names revision 0, the parent at that moment, so v1.0 is expected on history[2]
        // and not on the commit that records it.
        repository.hg({"tag", "-q", "-d", "1700000100 0", "v1.0"});
        repository.hg({"branch", "-q", "stable"});
        repository.write(QStringLiteral("b é.txt"), "two\n");
        repository.hg({"commit", "-A", "-q", "-m", "Second", "-d", "1700000200 0"});
        repository.hg({"bookmark", "feature"});

        // Newest comes first: index 0 is revision 2 and index 2 is revision 0.
        const QList<Changeset> history = MercurialBackend::loadHistory(repository.path(), 250);
        QCOMPARE(history.size(), 3);
        QCOMPARE(history[0].summary, QStringLiteral("Second"));
        QCOMPARE(history[0].revision, 2);
        QCOMPARE(history[0].branch, QStringLiteral("stable"));
        QCOMPARE(history[0].bookmarks, QStringList{"feature"});
        QCOMPARE(history[0].tags, QStringList{"tip"});
        QCOMPARE(history[0].author, QStringLiteral("Test User <test@example.com>"));
        QCOMPARE(history[2].description, QStringLiteral("First\n\nBody"));
        QCOMPARE(history[2].summary, QStringLiteral("First"));
        QCOMPARE(history[2].author, QStringLiteral("Ann <a@x>"));
        QCOMPARE(history[2].date, utc(1700000000));
        QCOMPARE(history[2].tags, QStringList{"v1.0"});
        QCOMPARE(history[2].branch, QStringLiteral("default"));
        // Forty hex digits are the full hash, not the twelve-digit short form.
        QCOMPARE(history[2].node.size(), 40);

        const QList<Changeset> newest = MercurialBackend::loadHistory(repository.path(), 1);
        QCOMPARE(newest.size(), 1);
        QCOMPARE(newest[0], history[0]);
    }

    void emptyRepositoryHasNoHistory() {
        ScratchRepository repository(RepositoryKind::mercurial);
        // A repository without commits is a success with an empty list; a Failure thrown here
        // would not be caught.
        QCOMPARE(MercurialBackend::loadHistory(repository.path(), 250), QList<Changeset>());
    }
};

QTEST_GUILESS_MAIN(MercurialHistoryTest)
#include "tst_MercurialHistory.moc"
