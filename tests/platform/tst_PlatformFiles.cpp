#include "model/Failures.h"
#include "platform/ApplicationSupport.h"
#include "platform/Trash.h"
#include "support/ScratchRepository.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tandril;

class PlatformFilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }
    void trashMovesFileIntoTheUsersTrash();
    void trashRefusesAMissingFile();
    void applicationSupportFolderIsMadeOnlyWhenAsked();
    void applicationSupportFailureIsReported();
};

void PlatformFilesTest::trashMovesFileIntoTheUsersTrash() {
    QTemporaryDir folder(test::sealedHome() + QStringLiteral("/work-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("doomed file.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("bye");
    file.close();

    SystemTrash().moveToTrash(path);
    QVERIFY(!QFile::exists(path));
    bool found = false;
    QDirIterator trashed(test::sealedHome(), {QStringLiteral("doomed file*.txt")}, QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (trashed.hasNext()) {
        const QString candidate = trashed.next();
        found = found || candidate.contains(QStringLiteral("Trash/files/"));
    }
    QVERIFY(found);
}

void PlatformFilesTest::trashRefusesAMissingFile() {
    try {
        SystemTrash().moveToTrash(test::sealedHome() + QStringLiteral("/no such file"));
        QFAIL("a missing file was trashed");
    } catch (const PlatformError& error) {
        QVERIFY(error.description().contains(QStringLiteral("no such file")));
    }
}

void PlatformFilesTest::applicationSupportFolderIsMadeOnlyWhenAsked() {
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", (data.path() + QStringLiteral("/share")).toUtf8());
    QStandardPaths::setTestModeEnabled(false);
    const QStringList components{QStringLiteral("Tandril"), QStringLiteral("Repository Icons")};
    const QString expected = data.path() + QStringLiteral("/share/Tandril/Repository Icons");
    QCOMPARE(ApplicationSupport::subdirectory(components, false), expected);
    QVERIFY(!QFileInfo::exists(expected));
    QCOMPARE(ApplicationSupport::subdirectory(components, true), expected);
    QVERIFY(QFileInfo(expected).isDir());
    QStandardPaths::setTestModeEnabled(true);
}

void PlatformFilesTest::applicationSupportFailureIsReported() {
    QTemporaryDir data;
    QFile blocker(data.filePath(QStringLiteral("share")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
    QStandardPaths::setTestModeEnabled(false);
    QVERIFY_THROWS_EXCEPTION(PlatformError,
                             ApplicationSupport::subdirectory({QStringLiteral("Tandril")}, true));
    QStandardPaths::setTestModeEnabled(true);
}

QTEST_GUILESS_MAIN(PlatformFilesTest)
#include "tst_PlatformFiles.moc"
