/*
 * Exercises the platform classes against real files: moving a file to the trash, finding the
 * application support folder and reading a bundle's information file. The environment is sealed
 * once before the first test, and the trash is then looked for below the sealed home. Qt Test runs
 * the slots in the order they are declared, so the trash tests run before two later ones point
 * XDG_DATA_HOME somewhere else. Failures are expected as a PlatformError, except for a bundle,
 * where an empty optional stands for "no bundle".
 */
#include "model/Failures.h"
#include "platform/ApplicationSupport.h"
#include "platform/Bundle.h"
#include "platform/Trash.h"
#include "support/ScratchRepository.h"
#include "support/Watchdog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tandril;

class PlatformFilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }
    void trashMovesFileIntoTheUsersTrash();
    void trashRefusesAMissingFile();
    void applicationSupportFolderIsMadeOnlyWhenAsked();
    void applicationSupportFailureIsReported();
    void bundleReadsOnlyARegularInformationFile_data();
    void bundleReadsOnlyARegularInformationFile();
};

void PlatformFilesTest::trashMovesFileIntoTheUsersTrash() {
    // The file starts out inside the sealed home, the same tree the search below walks.
    QTemporaryDir folder(test::sealedHome() + QStringLiteral("/work-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("doomed file.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("bye");
    file.close();

    SystemTrash().moveToTrash(path);
    QVERIFY(!QFile::exists(path));
    bool found = false;
    // The wildcard allows for a trash that renames a file when the name is taken. QDir::Hidden
    // also lets the walk enter dot folders, such as a .local above the trash.
    QDirIterator trashed(test::sealedHome(), {QStringLiteral("doomed file*.txt")}, QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (trashed.hasNext()) {
        const QString candidate = trashed.next();
        // "Trash/files/" is where the desktop trash layout keeps contents. A match elsewhere, such
        // as the original place, does not count.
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
    // In test mode QStandardPaths ignores XDG_DATA_HOME, so the mode is off while the variable has
    // to count and on again afterwards.
    QStandardPaths::setTestModeEnabled(false);
    const QStringList components{QStringLiteral("Tandril"), QStringLiteral("Repository Icons")};
    const QString expected = data.path() + QStringLiteral("/share/Tandril/Repository Icons");
    // The call that must not create anything comes first; after the creating call the check for
    // absence could not hold.
    QCOMPARE(ApplicationSupport::subdirectory(components, false), expected);
    QVERIFY(!QFileInfo::exists(expected));
    QCOMPARE(ApplicationSupport::subdirectory(components, true), expected);
    QVERIFY(QFileInfo(expected).isDir());
    QStandardPaths::setTestModeEnabled(true);
}

void PlatformFilesTest::applicationSupportFailureIsReported() {
    QTemporaryDir data;
    // A regular file takes the place of the data folder, so no folder can be made below it. Unlike
    // missing permissions, this also stops a privileged user.
    QFile blocker(data.filePath(QStringLiteral("share")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
    QStandardPaths::setTestModeEnabled(false);
    QVERIFY_THROWS_EXCEPTION(PlatformError,
                             ApplicationSupport::subdirectory({QStringLiteral("Tandril")}, true));
    QStandardPaths::setTestModeEnabled(true);
}

void PlatformFilesTest::bundleReadsOnlyARegularInformationFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("regular file") << QStringLiteral("file");
    // Opening a FIFO for reading waits for a writer, while /dev/zero opens at once but has no end,
    // so the two rows cover a hang at open and one at read.
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("link to a device") << QStringLiteral("device");
}

// A bundle comes from a folder the user names; an information file that is a FIFO or a device, which
// would hold the caller for good, makes it no bundle, as a missing one does.
void PlatformFilesTest::bundleReadsOnlyARegularInformationFile() {
    QFETCH(QString, kind);
    const QTemporaryDir folder;
    const QString bundle = folder.filePath(QStringLiteral("Editor.app"));
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents")));
    const QString information = bundle + QStringLiteral("/Contents/Info.plist");
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(information).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), information));
    } else {
        QFile file(information);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<plist><dict><key>CFBundleIdentifier</key><string>com.example.Editor</string></dict>"
                   "</plist>");
    }
    // Declared before the open and alive until the slot returns, so it spans the whole read.
    const test::Watchdog watchdog("a bundle whose information file never ends");
    const std::optional<BundleInfo> info = LinuxBundle().open(bundle);
    if (kind == QLatin1String("file")) {
        QVERIFY(info);
        QCOMPARE(info->identifier, QStringLiteral("com.example.Editor"));
    } else {
        QVERIFY(!info);
    }
}

QTEST_GUILESS_MAIN(PlatformFilesTest)
#include "tst_PlatformFiles.moc"
