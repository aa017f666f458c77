#include "backends/ChildProcess.h"
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace tandril;
using test::ScratchRepository;

namespace {

// Hands every file and folder of the repository to another owner, or back to this process's.
void chownAll(const QString& root, uid_t owner) {
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                         QDirIterator::Subdirectories);
    QStringList paths{root};
    while (entries.hasNext())
        paths.append(entries.next());
    for (const QString& path : paths)
        QVERIFY2(::lchown(QFile::encodeName(path).constData(), owner, owner) == 0, qPrintable(path));
}

// How a repository becomes unreadable, and how it is mended again.
struct Breakage {
    std::function<void(const ScratchRepository&, const QString& path)> breakIt;
    std::function<void(const ScratchRepository&, const QString& path)> mend;
};

Breakage moveFolder() {
    return {
        [](const ScratchRepository&, const QString& path) { QVERIFY(QDir().rename(path, path + ".moved")); },
        [](const ScratchRepository&, const QString& path) { QVERIFY(QDir().rename(path + ".moved", path)); }};
}

// Replaces a file of the repository with other bytes, and puts the original back.
Breakage overwrite(const QString& relative, std::function<QByteArray(const QByteArray&)> damaged) {
    auto original = std::make_shared<QByteArray>();
    return {
        [=](const ScratchRepository& repository, const QString&) {
            *original = repository.read(relative);
            repository.write(relative, damaged(*original));
        },
        [=](const ScratchRepository& repository, const QString&) { repository.write(relative, *original); }};
}

Breakage anotherOwner() {
    return {[](const ScratchRepository&, const QString& path) { chownAll(path, 4242); },
            [](const ScratchRepository&, const QString& path) { chownAll(path, ::geteuid()); }};
}

void waitForTheRead(const AppModel& model) {
    QTRY_VERIFY_WITH_TIMEOUT(model.activity().isEmpty() && !model.isLoadingDiff(), 30000);
}

} // namespace

Q_DECLARE_METATYPE(Breakage)

class ReadFailuresTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    // A repository whose reads fail is never shown as an empty, clean one: the failure stays with it until a
    // read succeeds, is alerted once and not again while nothing changed, and goes once the repository is
    // mended.
    void failedReadStaysUntilOneSucceeds_data() {
        QTest::addColumn<RepositoryKind>("kind");
        QTest::addColumn<Breakage>("breakage");
        QTest::addColumn<bool>("folderMissing");
        QTest::addColumn<bool>("needsRoot");
        QTest::newRow("git folder moved") << RepositoryKind::git << moveFolder() << true << false;
        QTest::newRow("hg folder moved") << RepositoryKind::mercurial << moveFolder() << true << false;
        QTest::newRow("corrupt .git/index")
            << RepositoryKind::git
            << overwrite(QStringLiteral(".git/index"), [](const QByteArray&) { return "DIRC garbage"; })
            << false << false;
        QTest::newRow("hg cannot read its store")
            << RepositoryKind::mercurial
            << overwrite(QStringLiteral(".hg/requires"),
                         [](const QByteArray& original) { return original + "tandril-unknown-feature\n"; })
            << false << false;
        QTest::newRow("git repository of another owner")
            << RepositoryKind::git << anotherOwner() << false << true;
    }

    void failedReadStaysUntilOneSucceeds() {
        QFETCH(RepositoryKind, kind);
        QFETCH(Breakage, breakage);
        QFETCH(bool, folderMissing);
        QFETCH(bool, needsRoot);
        if (needsRoot && ::geteuid() != 0)
            QSKIP("Only root can hand the repository to another owner.");
        ScratchRepository repository(kind);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        // Of another size: a mended index whose times still match the file must not hide the change.
        repository.write(QStringLiteral("a.txt"), "two, longer\n");
        const Repository shown = repository.repository();
        breakage.breakIt(repository, shown.path);

        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setRepositories(model, {shown});
        AppModelTaskSeam::setSelectedRepository(model, shown);
        AppModelTaskSeam::setIsSwitchingRepository(model, true);
        QSignalSpy alerts(&model, &AppModel::presentedErrorChanged);
        model.refresh();
        waitForTheRead(model);
        QCOMPARE(alerts.count(), 1);
        QVERIFY(model.presentedError());
        const std::optional<ReadFailure> failure = model.selectedReadFailure();
        QVERIFY(failure);
        QCOMPARE(failure->message, model.presentedError()->message);
        QCOMPARE(failure->folderMissing, folderMissing);
        QVERIFY(!failure->timedOut);
        QVERIFY(!model.isSwitchingRepository());

        // The same failure again: the tabs go on saying it; no second alert, whether the window became
        // active or the user asked.
        model.setPresentedError(std::nullopt);
        alerts.clear();
        model.refreshOnActivation();
        waitForTheRead(model);
        model.refresh();
        waitForTheRead(model);
        QCOMPARE(alerts.count(), 0);
        QCOMPARE(model.selectedReadFailure(), failure);

        breakage.mend(repository, shown.path);
        model.refresh();
        waitForTheRead(model);
        QVERIFY2(!model.presentedError(), qPrintable(model.presentedError()->message));
        QVERIFY(!model.selectedReadFailure());
        QVERIFY(model.readFailures().isEmpty());
        const QList<WorkingFile> changed{{QStringLiteral("a.txt"), FileState::modified}};
        QCOMPARE(model.files(), changed);
        QCOMPARE(model.history().size(), 1);

        // Broken once more after a good read, it is alerted again.
        breakage.breakIt(repository, shown.path);
        model.refresh();
        waitForTheRead(model);
        QCOMPARE(alerts.count(), 1);
        QVERIFY(model.selectedReadFailure());
        QVERIFY(model.files().isEmpty() && model.history().isEmpty());
        QCOMPARE(model.diff(), PresentedDiffDocument::empty());
        breakage.mend(repository, shown.path);
    }

    // A read that ran out of its time limit would block as long again: the window's activation does not
    // start it again, Ctrl+R (refresh) does, and it is not alerted twice.
    void timedOutReadIsNotRepeatedByActivation() {
        const std::chrono::milliseconds previousLimit = ChildProcess::readingTimeLimit();
        ChildProcess::setReadingTimeLimit(std::chrono::seconds(3));
        ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        const QString fifo = repository.filePath(QStringLiteral(".gitignore"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setSelectedRepository(model, repository.repository());
        QSignalSpy alerts(&model, &AppModel::presentedErrorChanged);
        QSignalSpy activity(&model, &AppModel::activityChanged);
        model.refresh();
        waitForTheRead(model);
        QCOMPARE(alerts.count(), 1);
        QVERIFY(model.selectedReadFailure());
        QVERIFY(model.selectedReadFailure()->timedOut);

        activity.clear();
        model.refreshOnActivation();
        QCoreApplication::processEvents();
        QCOMPARE(activity.count(), 0);

        model.refresh();
        QCOMPARE(activity.count(), 1);
        waitForTheRead(model);
        QCOMPARE(alerts.count(), 1);

        QVERIFY(QFile::remove(fifo));
        model.refresh();
        waitForTheRead(model);
        QVERIFY(!model.selectedReadFailure());
        ChildProcess::setReadingTimeLimit(previousLimit);
    }
};

QTEST_MAIN(ReadFailuresTest)
#include "tst_ReadFailures.moc"
