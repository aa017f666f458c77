/*
 * Checks how GitBackend turns git log output into Changeset entries, at two levels. The
 * data-driven test feeds hand-built records straight to parseLogRecord, while the others build a
 * real repository with ScratchRepository, run git in it and compare what loadHistory or refsByNode
 * returns. The free helpers build records and reduce a history to its nodes or revision numbers,
 * so that one comparison covers both content and order. Throughout, entries come newest first and
 * revision numbers count down to 0 at the oldest commit.
 */
#include "backends/git/GitBackend.h"

#include "support/ScratchRepository.h"

#include <QTest>

using namespace tandril;
using test::ScratchRepository;

namespace {

// Joins the fields with U+001F in the order parseLogRecord is given them: node, author, date in
// seconds, ref decoration, message, file list. An empty field still adds its separator, so six
// fields always give five separators and the field count survives.
QString record(std::initializer_list<const char*> fields) {
    QStringList texts;
    for (const char* field : fields)
        texts.append(QString::fromUtf8(field));
    return texts.join(QChar(0x1f));
}

// Takes milliseconds, while the date field in a record is in seconds: "10" there corresponds to
// utc(10000) here.
QDateTime utc(qint64 milliseconds) {
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

// Accepts any expression rev-parse understands, such as main~1. The output ends in a line feed,
// which has to be trimmed before it can equal a Changeset node.
QString node(const ScratchRepository& repository, const QString& revision) {
    return QString::fromUtf8(repository.git({QStringLiteral("rev-parse"), revision})).trimmed();
}

QStringList nodes(const QList<Changeset>& history) {
    QStringList list;
    for (const Changeset& changeset : history)
        list.append(changeset.node);
    return list;
}

QList<qint64> revisions(const QList<Changeset>& history) {
    QList<qint64> list;
    for (const Changeset& changeset : history)
        list.append(changeset.revision);
    return list;
}

// Sets both dates through the process environment, which git reads when it creates the commit, so
// the variables must be set before commitAll. They stay set after the call, until the next call
// overwrites them.
void commitAt(const ScratchRepository& repository, const QString& message, const QByteArray& date) {
    qputenv("GIT_AUTHOR_DATE", date);
    qputenv("GIT_COMMITTER_DATE", date);
    repository.commitAll(message);
}

} // namespace

// Qt Test runs each private slot as a test, except initTestCase, which runs once before them, and
// parsesRecord_data, which supplies the rows for parsesRecord.
class GitHistoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    // Each row must fill all ten columns in this order, and with the exact column type. That is
    // why the numbers are wrapped in qsizetype or qint64: a plain int would not match its column.
    void parsesRecord_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("index");
        QTest::addColumn<qint64>("totalCount");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<qint64>("revision");

        const QDateTime epoch = utc(0);
        // The revision is totalCount - 1 - index, here 3 - 1 - 0 = 2. The message loses its outer
        // white space but keeps its inner blank line, the blank lines before the file list yield
        // no entries, and a space inside a path does not split it.
        QTest::newRow("subject and body")
            << record({"n1", "Ann <ann@example.com>", "1767323045", "HEAD -> main",
                       "  Subject\n\nBody line\n", "\n\na.txt\nsub dir/b.txt\n"})
            << qsizetype(0) << qint64(3) << true << "Subject"
            << "Subject\n\nBody line"
            << "Ann <ann@example.com>" << utc(1767323045000) << QStringList{"a.txt", "sub dir/b.txt"}
            << qint64(2);
        QTest::newRow("empty message, merge without files")
            << record({"n2", "Bob <b@x>", "10", "", "", ""}) << qsizetype(1) << qint64(3) << true << ""
            << ""
            << "Bob <b@x>" << utc(10000) << QStringList() << qint64(1);
        // A line feed right after a carriage return does not end a line, neither in the message
        // nor in the file list. The summary therefore spans both lines, and "x\r\ny" is one file
        // name.
        QTest::newRow("CRLF message is one line")
            << record({"n2", "Bob <b@x>", "10", "", "First\r\nSecond\r\n", "\n\nx\r\ny\n"}) << qsizetype(0)
            << qint64(1) << true << "First\r\nSecond"
            << "First\r\nSecond"
            << "Bob <b@x>" << utc(10000) << QStringList{"x\r\ny"} << qint64(0);
        // Of the two line feeds only the second stands without a carriage return before it, so the
        // split happens there and the summary keeps its trailing "\r\n".
        QTest::newRow("line feed after CRLF splits") << record({"n2", "a", "10", "", "First\r\n\nSecond", ""})
                                                     << qsizetype(0) << qint64(1) << true << "First\r\n"
                                                     << "First\r\n\nSecond"
                                                     << "a" << utc(10000) << QStringList() << qint64(0);
        // A date that is no number falls back to the epoch instead of rejecting the record. The
        // author keeps its outer spaces, unlike the message.
        QTest::newRow("unreadable date")
            << record({"n2", " spaced <s@x> ", "1e", "", "m", ""}) << qsizetype(0) << qint64(1) << true << "m"
            << "m"
            << " spaced <s@x> " << epoch << QStringList() << qint64(0);
        QTest::newRow("date with white space")
            << record({"n2", "a", " 10", "", "m", ""}) << qsizetype(0) << qint64(1) << true << "m"
            << "m"
            << "a" << epoch << QStringList() << qint64(0);
        QTest::newRow("fractional date")
            << record({"n2", "a", "10.5", "", "m", ""}) << qsizetype(0) << qint64(1) << true << "m"
            << "m"
            << "a" << utc(10500) << QStringList() << qint64(0);
        // 3 - 1 - 7 would be -5, so the result is held at 0. The seventh field also shows that
        // surplus fields are tolerated, whereas the next row shows that five are too few.
        QTest::newRow("revision never below zero") << record({"n2", "a", "10", "", "m", "", "extra field"})
                                                   << qsizetype(7) << qint64(3) << true << "m"
                                                   << "m"
                                                   << "a" << utc(10000) << QStringList() << qint64(0);
        QTest::newRow("five fields") << record({"n2", "a", "10", "", "m"}) << qsizetype(0) << qint64(1)
                                     << false << ""
                                     << ""
                                     << "" << epoch << QStringList() << qint64(0);
        // The node counts as empty once its white space is trimmed, and a record without a node
        // gives no entry.
        QTest::newRow("empty node") << record({" \n", "a", "10", "", "m", ""}) << qsizetype(0) << qint64(1)
                                    << false << ""
                                    << ""
                                    << "" << epoch << QStringList() << qint64(0);
    }

    void parsesRecord() {
        QFETCH(QString, text);
        QFETCH(qsizetype, index);
        QFETCH(qint64, totalCount);
        QFETCH(bool, parses);
        // Only n1 has refs, so the rows using n2 exercise the case where a commit is missing from
        // both maps.
        const GitBackend::RefMap branches{
            {QStringLiteral("n1"), {QStringLiteral("main"), QStringLiteral("topic")}}};
        const GitBackend::RefMap tags{{QStringLiteral("n1"), {QStringLiteral("v1")}}};

        const std::optional<Changeset> changeset =
            GitBackend::parseLogRecord(index, text, branches, totalCount, tags);
        // QCOMPARE leaves the function on a mismatch, so the optional is dereferenced below only
        // when it holds a value. For rejected rows the remaining expected columns are fillers that
        // are not compared.
        QCOMPARE(changeset.has_value(), parses);
        if (!parses)
            return;
        QTEST(changeset->summary, "summary");
        QTEST(changeset->description, "description");
        QTEST(changeset->author, "author");
        QTEST(changeset->date, "date");
        QTEST(changeset->files, "files");
        QTEST(changeset->revision, "revision");
        if (changeset->node == QStringLiteral("n1")) {
            QCOMPARE(changeset->bookmarks, (QStringList{"main", "topic"}));
            QCOMPARE(changeset->branch, QStringLiteral("main"));
            QCOMPARE(changeset->tags, QStringList{"v1"});
        } else {
            QCOMPARE(changeset->node, QStringLiteral("n2"));
            QCOMPARE(changeset->bookmarks, QStringList());
            // "Git" is the branch text expected for a commit with no branch.
            QCOMPARE(changeset->branch, QStringLiteral("Git"));
            QCOMPARE(changeset->tags, QStringList());
        }
    }

    // Before the first commit HEAD names a branch that does not exist yet; the result has to be an
    // empty list.
    void newRepositoryHasNoHistory() {
        ScratchRepository repository(RepositoryKind::git);
        QCOMPARE(GitBackend::loadHistory(repository.path(), 250), QList<Changeset>());
    }

    void readsBranchesTagsAndNumbers() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("a.txt"), "1\n");
        commitAt(repository, QStringLiteral("first"), "2026-01-01T00:00:01Z");
        repository.git({QStringLiteral("tag"), QStringLiteral("light")});
        repository.write(QStringLiteral("b.txt"), "2\n");
        commitAt(repository, QStringLiteral("Second\n\nWith a body."), "2026-01-01T00:00:02Z");
        // An annotated tag is an object of its own, so its ref does not name the commit directly
        // as the tag "light" does. Both kinds must end up on their commit.
        repository.git({QStringLiteral("tag"), QStringLiteral("-a"), QStringLiteral("release-1"),
                        QStringLiteral("-m"), QStringLiteral("Release")});
        // A remote-tracking branch is no local branch.
        repository.git({QStringLiteral("update-ref"), QStringLiteral("refs/remotes/origin/old"),
                        QStringLiteral("HEAD")});
        repository.write(QStringLiteral("a.txt"), "3\n");
        commitAt(repository, QStringLiteral("third"), "2026-01-01T00:00:03Z");
        repository.git({QStringLiteral("branch"), QStringLiteral("topic")});
        // Stash commits are refs of their own; they are no entries and do not count.
        repository.write(QStringLiteral("a.txt"), "dirty\n");
        // With an untracked file included, the stash adds three commits: the work tree, the index
        // and the untracked files. Counting them would make the total 6 and number the newest
        // entry 5 instead of 2.
        repository.write(QStringLiteral("untracked.txt"), "u\n");
        repository.git({QStringLiteral("stash"), QStringLiteral("push"),
                        QStringLiteral("--include-untracked"), QStringLiteral("-m"),
                        QStringLiteral("Stash all changes")});

        const QList<Changeset> history = GitBackend::loadHistory(repository.path(), 250);
        QCOMPARE(nodes(history), (QStringList{node(repository, QStringLiteral("main")),
                                              node(repository, QStringLiteral("main~1")),
                                              node(repository, QStringLiteral("main~2"))}));
        QCOMPARE(revisions(history), (QList<qint64>{2, 1, 0}));

        const Changeset& third = history[0];
        QCOMPARE(third.bookmarks, (QStringList{"main", "topic"}));
        // Both main and topic point at this commit; HEAD is on main, and that is the name
        // expected.
        QCOMPARE(third.branch, QStringLiteral("main"));
        QCOMPARE(third.files, QStringList{"a.txt"});
        QCOMPARE(third.author, QStringLiteral("Test User <test@example.com>"));
        QCOMPARE(third.date, QDateTime(QDate(2026, 1, 1), QTime(0, 0, 3), Qt::UTC));

        const Changeset& second = history[1];
        QCOMPARE(second.summary, QStringLiteral("Second"));
        QCOMPARE(second.description, QStringLiteral("Second\n\nWith a body."));
        QCOMPARE(second.tags, QStringList{"release-1"});
        QCOMPARE(second.bookmarks, QStringList());
        QCOMPARE(second.branch, QStringLiteral("Git"));

        QCOMPARE(history[2].tags, QStringList{"light"});

        // The limit cuts the log, not the count: the oldest listed entry keeps its number.
        QCOMPARE(revisions(GitBackend::loadHistory(repository.path(), 2)), (QList<qint64>{2, 1}));
    }

    // The main branch has not moved since side was created, so without --no-ff git would
    // fast-forward and leave two commits and no merge. The merge brings in b.txt, yet its entry
    // must list no files.
    void mergeListsNoFiles() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("a.txt"), "1\n");
        repository.commitAll(QStringLiteral("first"));
        repository.git({QStringLiteral("checkout"), QStringLiteral("--quiet"), QStringLiteral("-b"),
                        QStringLiteral("side")});
        repository.write(QStringLiteral("b.txt"), "2\n");
        repository.commitAll(QStringLiteral("side"));
        repository.git({QStringLiteral("checkout"), QStringLiteral("--quiet"), QStringLiteral("main")});
        repository.git({QStringLiteral("merge"), QStringLiteral("--quiet"), QStringLiteral("--no-ff"),
                        QStringLiteral("-m"), QStringLiteral("Merge side"), QStringLiteral("side")});

        const QList<Changeset> history = GitBackend::loadHistory(repository.path(), 250);
        QCOMPARE(history.size(), 3);
        QCOMPARE(history[0].summary, QStringLiteral("Merge side"));
        QCOMPARE(history[0].files, QStringList());
    }

    // One unreadable message costs its own entry, not the history.
    void messageThatIsNotUtf8DropsOnlyItsEntry() {
        ScratchRepository repository(RepositoryKind::git);
        repository.commitAll(QStringLiteral("readable"));
        // Latin-1 bytes in a commit that names no encoding, which git passes on as they are (git commit
        // would turn them into UTF-8).
        QByteArray commit =
            repository.git({QStringLiteral("cat-file"), QStringLiteral("commit"), QStringLiteral("HEAD")});
        // Keeps the headers and the blank line that ends them, then replaces the message. The byte
        // 0xE9 opens a three-byte UTF-8 sequence, so a line feed after it makes the text invalid.
        commit = commit.left(commit.indexOf("\n\n") + 2) + "caf\xe9\n";
        // Git expects parent lines between tree and author. The hash is trimmed because its line
        // feed would otherwise add a blank line and end the headers early.
        commit.replace("\nauthor ",
                       "\nparent " +
                           repository.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed() +
                           "\nauthor ");
        // Writes the edited commit from standard input into the object store and prints its hash.
        // No ref leads to it until update-ref moves HEAD there.
        const QByteArray node =
            test::runTool(QStringLiteral("git"),
                          {QStringLiteral("hash-object"), QStringLiteral("-t"), QStringLiteral("commit"),
                           QStringLiteral("-w"), QStringLiteral("--stdin")},
                          repository.path(), commit);
        repository.git(
            {QStringLiteral("update-ref"), QStringLiteral("HEAD"), QString::fromUtf8(node).trimmed()});

        const QList<Changeset> history = GitBackend::loadHistory(repository.path(), 250);
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0].summary, QStringLiteral("readable"));
        // The readable commit is the older of two, so it stays at 0; numbering it as the newest of
        // two, after the other was dropped, would give 1.
        QCOMPARE(history[0].revision, 0);
    }

    // The map key must be the commit hash even for the annotated tag, whose ref holds the hash of
    // the tag object. Both names share one key, without the refs/tags/ prefix, and the comparison
    // also fixes their order.
    void tagRefsKeyOnTheTaggedCommit() {
        ScratchRepository repository(RepositoryKind::git);
        const QString commit = repository.commitAll(QStringLiteral("first"));
        repository.git({QStringLiteral("tag"), QStringLiteral("-a"), QStringLiteral("annotated"),
                        QStringLiteral("-m"), QStringLiteral("A")});
        repository.git({QStringLiteral("tag"), QStringLiteral("light")});
        const GitBackend::RefMap tags =
            GitBackend::refsByNode(QStringLiteral("refs/tags"), repository.path());
        QCOMPARE(tags, (GitBackend::RefMap{{commit, {"annotated", "light"}}}));
    }
};

// Runs the tests without a GUI application. The class is declared in a source file, so the moc
// output has to be included after it.
QTEST_GUILESS_MAIN(GitHistoryTest)
#include "tst_GitHistory.moc"
