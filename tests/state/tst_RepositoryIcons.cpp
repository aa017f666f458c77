/*
 * Tests how AppModel keeps a custom icon for the selected repository: the image becomes a file
 * with a generated name in the icons folder, and a map from repository path to file name goes into
 * the defaults, from which a new model loads the icons again. The tests work on real files and
 * select a repository through AppModelTaskSeam before they set or remove an icon. init() clears
 * the folder before each test, so a test can compare the whole folder listing with what it
 * expects.
 */
#include "platform/ApplicationSupport.h"
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

using namespace tandril;

namespace {

// Encodes a small image of a single colour. PNG is lossless, so reading back one pixel is enough
// to tell which icon was loaded.
QByteArray png(QColor colour) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// entryList() is empty for a folder that does not exist, so a test that expects no icons passes
// whether or not the folder was made.
QStringList iconFiles() {
    return QDir(AppModel::repositoryIconsDirectory(false)).entryList(QDir::Files);
}

QString tandrilFolder() {
    return ApplicationSupport::subdirectory({QStringLiteral("Tandril")}, false);
}

const Repository selected{QStringLiteral("/work/app"), RepositoryKind::git};

} // namespace

class RepositoryIconsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The environment is sealed before tandrilFolder() is looked up, because the removal is
    // recursive and hits whatever folder that lookup returns.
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
};

// A replacement gets a new file name and the file it replaces is deleted; otherwise each change of
// icon would leave another unused file behind.
void RepositoryIconsTest::settingTwiceLeavesOneFile() {
    test::ScriptedServices services;
    const auto model = services.makeModel();
    AppModelTaskSeam::setSelectedRepository(*model, selected);
    QVERIFY(model->setRepositoryIcon(png(Qt::red), false));
    const QString first = model->repositoryIconFiles.value(selected.path);
    // The pattern is case-sensitive and has no braces, so QUuid's default text form, lower case in
    // braces, would not match.
    QVERIFY(QRegularExpression(
                QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png$"))
                .match(first)
                .hasMatch());
    QCOMPARE(iconFiles(), QStringList{first});
    QCOMPARE(model->repositoryIcons().value(selected.path).pixelColor(0, 0), QColor(Qt::red));

    QVERIFY(model->setRepositoryIcon(png(Qt::blue), false));
    const QString second = model->repositoryIconFiles.value(selected.path);
    QVERIFY(second != first);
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
    AppModelTaskSeam::setSelectedRepository(
        *model, Repository{QStringLiteral("/work/other"), RepositoryKind::mercurial});
    // This second icon is the control: removing the first repository's icon below must leave its
    // file and its map entry alone.
    QVERIFY(model->setRepositoryIcon(png(Qt::green), false));
    const QString other = model->repositoryIconFiles.value(QStringLiteral("/work/other"));

    AppModelTaskSeam::setSelectedRepository(*model, selected);
    // With true as the second argument the icon is removed, even though image data is passed
    // along; the blue image is not stored.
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
    // With no repository selected the call returns false and does not even create the key in the
    // defaults.
    QVERIFY(!model->setRepositoryIcon(png(Qt::red), false));
    QVERIFY(!services.defaults().contains(AppModel::repositoryIconFilesKey));

    AppModelTaskSeam::setSelectedRepository(*model, selected);
    // Having neither an image nor a removal still counts as success, and the map is written
    // although it is empty. The comparison therefore expects an empty map, not a missing key.
    QVERIFY(model->setRepositoryIcon(std::nullopt, false));
    QCOMPARE(services.defaults().stringMap(AppModel::repositoryIconFilesKey),
             std::optional(QMap<QString, QString>{}));
    // Bytes that do not decode as an image also return true, but leave neither a file nor a map
    // entry.
    QVERIFY(model->setRepositoryIcon(QByteArray("no image"), false));
    QVERIFY(model->repositoryIconFiles.isEmpty());
    QVERIFY(iconFiles().isEmpty());
}

void RepositoryIconsTest::missingFileGivesNoIconAndKeepsTheMapping() {
    test::ScriptedServices services;
    // The entry is stored before makeModel(), so the model starts with a name that has no file
    // behind it. The icon is left out, but the mapping stays in repositoryIconFiles.
    services.defaults().setStringMap(AppModel::repositoryIconFilesKey,
                                     {{selected.path, QStringLiteral("GONE.png")}});
    const auto model = services.makeModel();
    QVERIFY(model->repositoryIcons().isEmpty());
    QCOMPARE(model->repositoryIconFiles.value(selected.path), QStringLiteral("GONE.png"));
}

void RepositoryIconsTest::folderThatCannotBeMadeIsReported() {
    // Creates just the parent, then puts an empty plain file where the folder belongs, so that no
    // icons folder can be made below it.
    QDir().mkpath(QFileInfo(tandrilFolder()).absolutePath());
    QFile blocker(tandrilFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    test::ScriptedServices services;
    const auto model = services.makeModel();
    AppModelTaskSeam::setSelectedRepository(*model, selected);
    QVERIFY(!model->setRepositoryIcon(png(Qt::red), false));
    // A failed write has to be shown to the user and must leave no mapping in the model or the
    // defaults, since it would name a file that does not exist.
    QVERIFY(model->presentedError());
    QCOMPARE(model->presentedError()->title, QStringLiteral("Repository Icon"));
    QVERIFY(!model->presentedError()->message.isEmpty());
    QVERIFY(model->repositoryIconFiles.isEmpty());
    QVERIFY(model->repositoryIcons().isEmpty());
    QVERIFY(!services.defaults().contains(AppModel::repositoryIconFilesKey));
    // removeRecursively() in init() deals with directories and would leave this plain file
    // standing, which would block the folder for the next test.
    QFile::remove(blocker.fileName());
}

void RepositoryIconsTest::storedNameNeverLeavesTheFolder() {
    // absoluteFilePath() keeps the "..", so on Unix the icons folder itself must exist for this
    // path to open. The file ends up beside that folder, not in it.
    const QString victim =
        QDir(AppModel::repositoryIconsDirectory(true)).absoluteFilePath(QStringLiteral("../keep.png"));
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A valid image, so the missing icon below comes from the stored name and not from data that
    // fails to decode.
    file.write(png(Qt::red));
    file.close();
    test::ScriptedServices services;
    services.defaults().setStringMap(AppModel::repositoryIconFilesKey,
                                     {{selected.path, QStringLiteral("../keep.png")}});
    const auto model = services.makeModel();
    QVERIFY(model->repositoryIcons().isEmpty());
    AppModelTaskSeam::setSelectedRepository(*model, selected);
    // Removal has a stored name to delete as well. It must report success and still leave the file
    // outside the folder in place.
    QVERIFY(model->setRepositoryIcon(std::nullopt, true));
    QVERIFY(QFile::exists(victim));
    QFile::remove(victim);
}

// QImage needs no GUI application, so the guiless main is enough for encoding and reading icons.
QTEST_GUILESS_MAIN(RepositoryIconsTest)
#include "tst_RepositoryIcons.moc"
