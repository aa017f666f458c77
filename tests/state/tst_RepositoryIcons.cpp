/*
 * Checks how AppModel keeps a picture for a repository in three places: a file in the icon folder,
 * the file's name in a string map in the defaults, and the image held in memory. A test builds its
 * own scripted services, makes a model, puts a repository in place through the task seam, calls
 * setRepositoryIcon and compares those places. Making another model from the same services plays
 * the next start, so anything put in the defaults or the folder beforehand must be there before
 * makeModel. The folder on disk is shared between tests and is wiped by init.
 */
#include "platform/ApplicationSupport.h"
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/LargePictures.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"
#include "support/Watchdog.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

using namespace tandril;

namespace {

// At 8 × 8 the picture is far below the 256 pixel bound, so it is kept unscaled and pixel (0, 0)
// can be compared with the exact colour.
QByteArray png(QColor colour) {
    return test::pngImage(QSize(8, 8), colour);
}

// A folder that does not exist gives an empty list, so a check for no files holds whether or not
// the folder was ever made.
QStringList iconFiles() {
    return QDir(AppModel::repositoryIconsDirectory(false)).entryList(QDir::Files);
}

// Passing false must not create the folder: folderThatCannotBeMadeIsReported puts a plain file at
// this very path.
QString tandrilFolder() {
    return ApplicationSupport::subdirectory({QStringLiteral("Tandril")}, false);
}

// Nothing is created at this path; it serves as the key in both icon maps.
const Repository selected{QStringLiteral("/work/app"), RepositoryKind::git};

} // namespace

class RepositoryIconsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function, and before each data row. It deletes a real
    // folder tree, so the environment has to be sealed first.
    void init() {
        test::sealEnvironment();
        QDir(tandrilFolder()).removeRecursively();
    }
    void settingTwiceLeavesOneFile();
    void removingDeletesFileAndMappings();
    void nothingToApply();
    void missingFileGivesNoIconAndKeepsTheMapping();
    void folderThatCannotBeMadeIsReported();
    void storedNameNeverLeavesTheFolder();
    void iconsAreKeptAtTheSizeTheyAreDrawn_data();
    void iconsAreKeptAtTheSizeTheyAreDrawn();
    void tooLargeAPictureSaysSo();
    void onlyRegularFilesInTheFolderAreOpened();
};

void RepositoryIconsTest::settingTwiceLeavesOneFile() {
    test::ScriptedServices services;
    const auto model = services.makeModel();
    AppModelTaskSeam::setSelectedRepository(*model, selected);
    QVERIFY(model->setRepositoryIcon(png(Qt::red), false));
    const QString first = model->repositoryIconFiles.value(selected.path);
    // The name is a fresh upper-case UUID, taken from neither the repository's path nor the
    // picture, which is why setting an icon again gives a different name.
    QVERIFY(QRegularExpression(
                QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png$"))
                .match(first)
                .hasMatch());
    QCOMPARE(iconFiles(), QStringList{first});
    QCOMPARE(model->repositoryIcons().value(selected.path).pixelColor(0, 0), QColor(Qt::red));

    QVERIFY(model->setRepositoryIcon(png(Qt::blue), false));
    const QString second = model->repositoryIconFiles.value(selected.path);
    QVERIFY(second != first);
    // The first file has to be gone by now, or every change of icon would leave one more file
    // behind.
    QCOMPARE(iconFiles(), QStringList{second});
    QCOMPARE(services.defaults().stringMap(AppModel::repositoryIconFilesKey),
             std::optional(QMap<QString, QString>{{selected.path, second}}));

    // The next launch shows it.
    const auto next = services.makeModel();
    QCOMPARE(next->repositoryIcons().value(selected.path).pixelColor(0, 0), QColor(Qt::blue));
}

void RepositoryIconsTest::removingDeletesFileAndMappings() {
    test::ScriptedServices services;
    const auto model = services.makeModel();
    AppModelTaskSeam::setSelectedRepository(*model, selected);
    QVERIFY(model->setRepositoryIcon(png(Qt::red), false));
    // A second repository with its own icon shows that the removal below touches one entry and one
    // file, not the whole map or folder.
    AppModelTaskSeam::setSelectedRepository(
        *model, Repository{QStringLiteral("/work/other"), RepositoryKind::mercurial});
    QVERIFY(model->setRepositoryIcon(png(Qt::green), false));
    const QString other = model->repositoryIconFiles.value(QStringLiteral("/work/other"));

    AppModelTaskSeam::setSelectedRepository(*model, selected);
    // With true as the second argument the icon is removed even though picture data is passed
    // along; the blue picture must end up nowhere.
    QVERIFY(model->setRepositoryIcon(png(Qt::blue), true));
    QVERIFY(!model->repositoryIconFiles.contains(selected.path));
    QVERIFY(!model->repositoryIcons().contains(selected.path));
    QCOMPARE(iconFiles(), QStringList{other});
    QCOMPARE(services.defaults().stringMap(AppModel::repositoryIconFilesKey),
             std::optional(QMap<QString, QString>{{QStringLiteral("/work/other"), other}}));
}

void RepositoryIconsTest::nothingToApply() {
    test::ScriptedServices services;
    const auto model = services.makeModel();
    // No repository is selected yet, so there is no path to store under: the call returns false
    // and does not even create the key.
    QVERIFY(!model->setRepositoryIcon(png(Qt::red), false));
    QVERIFY(!services.defaults().contains(AppModel::repositoryIconFilesKey));

    AppModelTaskSeam::setSelectedRepository(*model, selected);
    // Neither a picture nor a removal counts as success, and the map is still written. The key now
    // exists with an empty map, unlike after the refused call above.
    QVERIFY(model->setRepositoryIcon(std::nullopt, false));
    QCOMPARE(services.defaults().stringMap(AppModel::repositoryIconFilesKey),
             std::optional(QMap<QString, QString>{}));
    // Bytes that are no picture also return true, but leave no mapping and no file.
    QVERIFY(model->setRepositoryIcon(QByteArray("no image"), false));
    QVERIFY(model->repositoryIconFiles.isEmpty());
    QVERIFY(iconFiles().isEmpty());
}

void RepositoryIconsTest::missingFileGivesNoIconAndKeepsTheMapping() {
    test::ScriptedServices services;
    services.defaults().setStringMap(AppModel::repositoryIconFilesKey,
                                     {{selected.path, QStringLiteral("GONE.png")}});
    const auto model = services.makeModel();
    QVERIFY(model->repositoryIcons().isEmpty());
    // Loading must not tidy away an entry whose file is missing; the name stays although there is
    // no image for it.
    QCOMPARE(model->repositoryIconFiles.value(selected.path), QStringLiteral("GONE.png"));
}

void RepositoryIconsTest::folderThatCannotBeMadeIsReported() {
    // Opening a file does not create its parent folders, so the parent is made first. The plain
    // file then takes the place where the application's folder would have to go.
    QDir().mkpath(QFileInfo(tandrilFolder()).absolutePath());
    QFile blocker(tandrilFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    test::ScriptedServices services;
    const auto model = services.makeModel();
    AppModelTaskSeam::setSelectedRepository(*model, selected);
    QVERIFY(!model->setRepositoryIcon(png(Qt::red), false));
    QVERIFY(model->presentedError());
    QCOMPARE(model->presentedError()->title, QStringLiteral("Repository Icon"));
    QVERIFY(!model->presentedError()->message.isEmpty());
    // A failed write must leave the mapping, the images and the defaults as they were, or a name
    // would be stored for a file that does not exist.
    QVERIFY(model->repositoryIconFiles.isEmpty());
    QVERIFY(model->repositoryIcons().isEmpty());
    QVERIFY(!services.defaults().contains(AppModel::repositoryIconFilesKey));
    // init would not clear this away: removeRecursively works on folders and does nothing for a
    // plain file, so the blocker would break the tests that follow.
    QFile::remove(blocker.fileName());
}

void RepositoryIconsTest::storedNameNeverLeavesTheFolder() {
    // Passing true creates the icon folder, so that its parent exists and the file beside it can
    // be written.
    const QString victim =
        QDir(AppModel::repositoryIconsDirectory(true)).absoluteFilePath(QStringLiteral("../keep.png"));
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A valid picture, so that it would show up as an icon if the stored name were followed out of
    // the folder.
    file.write(png(Qt::red));
    file.close();
    test::ScriptedServices services;
    services.defaults().setStringMap(AppModel::repositoryIconFilesKey,
                                     {{selected.path, QStringLiteral("../keep.png")}});
    const auto model = services.makeModel();
    QVERIFY(model->repositoryIcons().isEmpty());
    AppModelTaskSeam::setSelectedRepository(*model, selected);
    // Removal goes through the stored name as well, so it must not delete the file outside the
    // folder, yet it still reports success.
    QVERIFY(model->setRepositoryIcon(std::nullopt, true));
    QVERIFY(QFile::exists(victim));
    QFile::remove(victim);
}

// A picture far larger than any view draws it is kept at the size drawn, at once and at the next start, and
// its file is the one picked, unchanged; one beyond Qt's allocation limit whole (7000 × 7000) is read all the
// same.
void RepositoryIconsTest::iconsAreKeptAtTheSizeTheyAreDrawn_data() {
    QTest::addColumn<QSize>("picked");
    QTest::addColumn<QSize>("kept");
    QTest::newRow("5000 × 5000") << QSize(5000, 5000) << QSize(256, 256);
    QTest::newRow("7000 × 7000") << QSize(7000, 7000) << QSize(256, 256);
    // The longer side is brought down to 256 and the other follows in proportion: 1500 × 256 /
    // 6000 = 64.
    QTest::newRow("wide") << QSize(6000, 1500) << QSize(256, 64);
    QTest::newRow("small, not enlarged") << QSize(100, 50) << QSize(100, 50);
}

void RepositoryIconsTest::iconsAreKeptAtTheSizeTheyAreDrawn() {
    QFETCH(QSize, picked);
    QFETCH(QSize, kept);
    const QByteArray data = test::pngImage(picked, Qt::red);
    test::ScriptedServices services;
    const auto model = services.makeModel();
    AppModelTaskSeam::setSelectedRepository(*model, selected);
    QVERIFY(model->setRepositoryIcon(data, false));
    QVERIFY(!model->presentedError());
    QCOMPARE(model->repositoryIcons().value(selected.path).size(), kept);
    // The centre is taken from the expected size, (128, 32) for the wide picture, so the point
    // lies inside the image in each row.
    QCOMPARE(model->repositoryIcons().value(selected.path).pixelColor(kept.width() / 2, kept.height() / 2),
             QColor(Qt::red));
    QFile file(QDir(AppModel::repositoryIconsDirectory(false))
                   .filePath(model->repositoryIconFiles.value(selected.path)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds the picked bytes, not the reduced image, so the next start has to reduce the
    // picture again while loading; the last check covers that second path.
    QCOMPARE(file.readAll(), data);

    const auto next = services.makeModel();
    QCOMPARE(next->repositoryIcons().value(selected.path).size(), kept);
}

// A picture that even read at the icon's size would pass the allocation limit says so, and nothing is
// stored.
void RepositoryIconsTest::tooLargeAPictureSaysSo() {
    test::ScriptedServices services;
    const auto model = services.makeModel();
    AppModelTaskSeam::setSelectedRepository(*model, selected);
    QVERIFY(!model->setRepositoryIcon(test::emptyBmp(QSize(16000, 16000)), false));
    QVERIFY(model->presentedError());
    QCOMPARE(model->presentedError()->title, QStringLiteral("Repository Icon"));
    // The message gives the size of the picture itself, not the size it would have been reduced
    // to.
    QCOMPARE(model->presentedError()->message,
             QStringLiteral(
                 "The image is too large to read (16000 × 16000 pixels). Choose a smaller image file."));
    QVERIFY(model->repositoryIconFiles.isEmpty());
    QVERIFY(iconFiles().isEmpty());
    QVERIFY(!services.defaults().contains(AppModel::repositoryIconFilesKey));
}

// The stored map may name anything in the folder: a FIFO there would block the start for good, and a link
// or a folder is not an icon file of ours. The regular icon beside them shows.
void RepositoryIconsTest::onlyRegularFilesInTheFolderAreOpened() {
    const QDir folder(AppModel::repositoryIconsDirectory(true));
    test::writeFile(folder.filePath(QStringLiteral("ICON.png")), png(Qt::green));
    // Opening a FIFO for reading normally waits until something opens it for writing, and nothing
    // here does. The model therefore has to look at the file type before it opens the file.
    QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("FIFO.png"))).constData(), 0600), 0);
    // The link leads to a good picture in the same folder, so it can be turned down only for being
    // a link, not for its content or its target's place.
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("ICON.png")),
                        folder.filePath(QStringLiteral("LINK.png"))));
    QVERIFY(folder.mkdir(QStringLiteral("FOLDER.png")));
    test::ScriptedServices services;
    services.defaults().setStringMap(AppModel::repositoryIconFilesKey,
                                     {{QStringLiteral("/work/fifo"), QStringLiteral("FIFO.png")},
                                      {QStringLiteral("/work/link"), QStringLiteral("LINK.png")},
                                      {QStringLiteral("/work/folder"), QStringLiteral("FOLDER.png")},
                                      {selected.path, QStringLiteral("ICON.png")}});
    // Set up before the model is made, because a start that hangs would never reach the checks
    // below.
    const test::Watchdog watchdog("the start with a FIFO in the icon folder");
    const auto model = services.makeModel();
    QCOMPARE(model->repositoryIcons().keys(), QStringList{selected.path});
    QCOMPARE(model->repositoryIcons().value(selected.path).pixelColor(0, 0), QColor(Qt::green));
    // The three refused entries give no image but stay in the map, as with a missing file.
    QCOMPARE(model->repositoryIconFiles.size(), 4);
}

// Images are read and compared without any window, so no GUI application is needed. The moc file
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(RepositoryIconsTest)
#include "tst_RepositoryIcons.moc"
