#include "support/ScratchRepository.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tandril;
using test::ScratchRepository;

Q_DECLARE_METATYPE(RepositoryKind)

// The scratch repositories' seal, entered from a process that carries its caller's Git and Mercurial state
// (as a test started from a git hook does) and its own locale.
class ScratchRepositoryTest : public QObject {
    Q_OBJECT

    QTemporaryDir outside;

    QString outsideIndex() const { return outside.filePath(u"index"_s); }

private Q_SLOTS:
    void initTestCase() {
        qputenv("GIT_INDEX_FILE", outsideIndex().toUtf8());
        qputenv("GIT_AUTHOR_NAME", "Someone Else");
        qputenv("HGUSER", "Someone Else <else@example.com>");
        qputenv("HGPLAINEXCEPT", "alias");
        qputenv("LC_ALL", "de_DE.UTF-8");
        test::sealEnvironment();
    }

    void callerStateStaysOutside() {
        QVERIFY(!qEnvironmentVariableIsSet("GIT_INDEX_FILE"));
        QVERIFY(!qEnvironmentVariableIsSet("HGPLAINEXCEPT"));
        QCOMPARE(qgetenv("LC_ALL"), "C");
    }

    void commitsStageIntoTheirOwnRepository_data() {
        QTest::addColumn<RepositoryKind>("kind");
        QTest::addColumn<QStringList>("author");
        QTest::newRow("git") << RepositoryKind::git
                             << QStringList{u"log"_s, u"-1"_s, u"--format=%an <%ae>"_s};
        QTest::newRow("mercurial") << RepositoryKind::mercurial
                                   << QStringList{u"log"_s, u"-r"_s, u"."_s, u"-T"_s, u"{author}"_s};
    }

    void commitsStageIntoTheirOwnRepository() {
        QFETCH(RepositoryKind, kind);
        QFETCH(QStringList, author);
        ScratchRepository repository(kind);
        repository.write(u"a.txt"_s, "a\n");
        repository.commitAll(u"first"_s);
        QCOMPARE(QString::fromUtf8(repository.tool(author)).trimmed(), u"Test User <test@example.com>"_s);
        QVERIFY(!QFile::exists(outsideIndex()));
    }
};

QTEST_GUILESS_MAIN(ScratchRepositoryTest)
#include "tst_ScratchRepository.moc"
