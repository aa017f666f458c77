#include "backends/ChildProcess.h"
#include "backends/mercurial/MercurialBackend.h"
#include "state/AppModel.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"
#include "support/Watchdog.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

using namespace tandril;
using test::ScratchRepository;

class TimeLimitsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        test::sealEnvironment();
        // Long enough for a real command on a loaded machine, short enough for a test.
        ChildProcess::setReadingTimeLimit(std::chrono::seconds(5));
    }

    // A FIFO where the tool reads a configuration or ignore file blocks it for good: the refresh ends with
    // an alert that names the repository and the command, the failure takes the place of what was shown
    // (no longer known to be true), and the next refresh, once the FIFO is gone, starts afresh.
    void refreshThatCannotFinishEndsWithAnAlert_data() {
        QTest::addColumn<RepositoryKind>("kind");
        QTest::addColumn<QString>("fifo");
        QTest::newRow(".gitignore") << RepositoryKind::git << QStringLiteral(".gitignore");
        QTest::newRow(".git/info/exclude") << RepositoryKind::git << QStringLiteral(".git/info/exclude");
        QTest::newRow(".hgignore") << RepositoryKind::mercurial << QStringLiteral(".hgignore");
        QTest::newRow(".hg/hgrc") << RepositoryKind::mercurial << QStringLiteral(".hg/hgrc");
    }

    void refreshThatCannotFinishEndsWithAnAlert() {
        QFETCH(RepositoryKind, kind);
        QFETCH(QString, fifo);
        ScratchRepository repository(kind);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        repository.write(QStringLiteral("a.txt"), "two\n");
        test::ScriptedServices services;
        const auto model = test::modelFor(services, repository);
        QVERIFY(model);
        const QList<WorkingFile> shown{{QStringLiteral("a.txt"), FileState::modified}};
        QCOMPARE(model->files(), shown);

        repository.remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(repository.filePath(fifo)).constData(), 0600), 0);
        repository.write(QStringLiteral("b.txt"), "new\n");
        model->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(model->presentedError(), 30000);
        QVERIFY(model->activity().isEmpty() && !model->isBusy());
        const QString name = QFileInfo(repository.path()).fileName();
        QCOMPARE(model->presentedError()->title, QStringLiteral("Refreshing ") + name);
        const QString message = model->presentedError()->message;
        QVERIFY2(message.startsWith(QStringLiteral("Reading ") + repository.path() +
                                    QStringLiteral(" did not finish: ")),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral(" status ")), qPrintable(message));
        QVERIFY(model->files().isEmpty());
        QVERIFY(model->selectedReadFailure() && model->selectedReadFailure()->timedOut);

        model->setPresentedError(std::nullopt);
        repository.remove(fifo);
        model->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(model->files().size() == 2 || model->presentedError(), 30000);
        QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    }

    // The history's reads meet the same files: git reads the working tree's attributes for a diff.
    void historyReadThatCannotFinishFails() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        repository.write(QStringLiteral("a.txt"), "two\n");
        repository.commitAll(QStringLiteral("Second"));
        QCOMPARE(
            ::mkfifo(QFile::encodeName(repository.filePath(QStringLiteral(".gitattributes"))).constData(),
                     0600),
            0);
        Changeset changeset;
        changeset.node = QString::fromUtf8(
            repository.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed());
        const WorkingFile file{QStringLiteral("a.txt"), FileState::modified};
        const test::Watchdog watchdog("a history diff that reads a FIFO");
        QVERIFY_THROWS_EXCEPTION(
            TimeLimitFailure,
            AppModel::loadChangesetFileDiff(changeset, file, repository.path(), RepositoryKind::git));
    }

    // hg waits ten minutes for a lock left behind by a command on another host; an operation gives up
    // after the limit and names the file to remove.
    void staleLockNamesTheLockFile_data() {
        QTest::addColumn<QString>("lock");
        QTest::newRow("working directory") << QStringLiteral(".hg/wlock");
        QTest::newRow("store") << QStringLiteral(".hg/store/lock");
    }

    void staleLockNamesTheLockFile() {
        QFETCH(QString, lock);
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(QStringLiteral("a.txt"), "one\n");
        QVERIFY(QFile::link(QStringLiteral("elsewhere.example:4242"), repository.filePath(lock)));
        QString description;
        try {
            MercurialBackend::commitWorkingFiles({{QStringLiteral("a.txt"), FileState::untracked}},
                                                 QStringLiteral("First"), {}, std::nullopt,
                                                 repository.path());
        } catch (const Failure& failure) {
            description = failure.description();
        }
        QVERIFY2(description.contains(QStringLiteral("The lock file ") + repository.filePath(lock) +
                                      QStringLiteral(" is held by elsewhere.example:4242.")),
                 qPrintable(description));
    }
};

QTEST_MAIN(TimeLimitsTest)
#include "tst_TimeLimits.moc"
