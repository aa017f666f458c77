/*
 * Tests the repository settings sheet against a real repository, a real model and scripted
 * dialogs. SettingsFixture builds these and present() puts up a sheet, which the tests drive
 * through its buttons, its address field, drops on its icon well or loadIcon. The results are read
 * from the sheet's pending icon, from the model's error, activity and stored icons, and from the
 * repository itself. A chosen icon stays in the sheet until Save. A changed address is saved as a
 * task of the model, so those tests wait for the model to be idle before they look at the outcome.
 */
#include "platform/ApplicationSupport.h"
#include "support/AppModelTaskSeam.h"
#include "support/FailureText.h"
#include "support/LargePictures.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"
#include "support/Watchdog.h"
#include "ui/sheets/IconWell.h"
#include "ui/sheets/RepositorySettingsSheet.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace tandril;

namespace {

// The format has an alpha channel, so a colour that is not opaque would be kept as it is.
QImage filled(const QSize& size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The picture is 40 × 20, twice as wide as high, so a normalised icon made from it has transparent
// bands above and below.
QString writeImage(const QTemporaryDir& folder, const QString& name, QColor colour) {
    const QString path = folder.filePath(name);
    filled(QSize(40, 20), colour).save(path, "PNG");
    return path;
}

// A model over a real repository of that kind with its remote "default" set, and a presented sheet.
struct SettingsFixture {
    // The comma expression in the initialiser runs sealEnvironment before the repository is made
    // from the kind. The doubled parentheses make it one argument and not two.
    explicit SettingsFixture(RepositoryKind kind = RepositoryKind::git)
        : repository((test::sealEnvironment(), kind)) {
        // Icons stored by an earlier test would otherwise still be there, and tests that expect no
        // icon would fail.
        QDir(ApplicationSupport::subdirectory({QStringLiteral("Tandril")}, false)).removeRecursively();
        repository.write(QStringLiteral("README"), "hello\n");
        repository.commitAll(QStringLiteral("First"));
        if (kind == RepositoryKind::git)
            repository.git(
                {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), remote});
        else
            repository.write(QStringLiteral(".hg/hgrc"), "[paths]\ndefault = " + remote.toUtf8() + "\n");
        // Comes last, once the commit and the remote exist. The tests check the pointer before
        // they use the model.
        model = test::modelFor(services, repository);
    }

    // Replaces the sheet of an earlier call, so a pointer that call returned is no longer valid
    // and the new one must be used.
    RepositorySettingsSheet* present() {
        model->setShowRemoteSheet(true);
        sheet = std::make_unique<RepositorySettingsSheet>(*model, services.defaults());
        // Dismissing just clears the model's flag. The sheet object stays alive, so a test can
        // tell from showRemoteSheet() that it was closed and may still look at its widgets.
        sheet->setDismissAction([this] { model->setShowRemoteSheet(false); });
        sheet->show();
        return sheet.get();
    }

    // The order of the members matters. They are destroyed from the last to the first, so the
    // sheet goes before the model it refers to, and the model before the services and the
    // repository it was made from.
    const QString remote = QStringLiteral("https://example.com/team/project");
    test::ScratchRepository repository;
    test::ScriptedServices services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<RepositorySettingsSheet> sheet;
};

// A drag of the URLs from outside, entering the well and dropped on it; whether the drop was taken.
bool drop(IconWell* well, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The events are sent directly, so they have been handled when sendEvent returns. As in a real
    // drag, a target that refuses the enter event gets no drop.
    QCoreApplication::sendEvent(well, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent event(QPointF(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(well, &event);
    return event.isAccepted();
}

// The middle lies inside the picture even where the icon has transparent bands: a 40 × 20 picture
// fills rows 64 to 191 of the 256, and the sample is at row 128.
QColor centre(const QImage& image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// A FIFO that nobody writes to: opening it for reading blocks.
QString fifoIn(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("pipe.png"));
    // An empty string tells the caller that the FIFO could not be made, which the tests check
    // before they go on.
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

// A green drawing with an image over all of it.
QByteArray drawingWithImage(const QByteArray& href) {
    // The green shows where the image is not drawn, so the colour at the centre tells whether it
    // was. The href goes in as it stands and must need no XML escaping.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\"40\" height=\"20\"><rect width=\"40\" height=\"20\" fill=\"#00ff00\"/>"
           "<image xlink:href=\"" +
           href + "\" width=\"40\" height=\"20\"/></svg>";
}

QByteArray gzipped(const QByteArray& bytes) {
    QProcess gzip;
    // With -c the result goes to standard output, and -n leaves the file name and time out of the
    // header.
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c"), QStringLiteral("-n")});
    gzip.write(bytes);
    // gzip reads until its input ends. Without this it would go on waiting, and waitForFinished
    // would run into its time limit.
    gzip.closeWriteChannel();
    gzip.waitForFinished();
    return gzip.readAllStandardOutput();
}

} // namespace

class RepositorySettingsSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void normalisedPixels_data();
    void normalisedPixels();
    void loadsTheCurrentSettings_data();
    void loadsTheCurrentSettings();
    void drops();
    void largePictures_data();
    void largePictures();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void svgDrawingsNamingOtherFiles_data();
    void svgDrawingsNamingOtherFiles();
    void choosingThroughThePanel();
    void removeThenSave();
    void cancelStoresNothing();
    void failedIconStoreKeepsTheSheetOpen();
    void addressesThatClose_data();
    void addressesThatClose();
    void changedAddressKeepsTheSheetOpenUntilSaved();
};

void RepositorySettingsSheetTest::normalisedPixels_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("picture");
    // The longer side becomes 256 and the shorter follows: 512 × 256 is halved to 256 × 128, with
    // (256 − 128) / 2 = 64 empty rows above and below.
    QTest::newRow("wide, shrunk") << QSize(512, 256) << QRect(0, 64, 256, 128);
    QTest::newRow("wide, enlarged") << QSize(100, 50) << QRect(0, 64, 256, 128);
    // The factor is 256 / 200 = 1.28, so the width is 50 × 1.28 = 64, with (256 − 64) / 2 = 96
    // empty columns on either side.
    QTest::newRow("tall") << QSize(50, 200) << QRect(96, 0, 64, 256);
    QTest::newRow("small square") << QSize(32, 32) << QRect(0, 0, 256, 256);
    QTest::newRow("square") << QSize(64, 64) << QRect(0, 0, 256, 256);
}

void RepositorySettingsSheetTest::normalisedPixels() {
    QFETCH(QSize, size);
    QFETCH(QRect, picture);
    const std::optional<QByteArray> data =
        RepositorySettingsSheet::normalizedIconData(filled(size, QColor(200, 30, 40)));
    QVERIFY(data);
    // The PNG signature. The escape ends before the P because P is not a hexadecimal digit.
    QVERIFY(data->startsWith("\x89PNG"));
    const QImage image = QImage::fromData(*data, "PNG").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(256, 256));
    // Every third row and column is enough to find a misplaced picture, at about a ninth of the
    // comparisons.
    for (int y = 0; y < 256; y += 3) {
        for (int x = 0; x < 256; x += 3) {
            const QColor pixel = image.pixelColor(x, y);
            // The pixels within one of the picture's edge are not checked, as scaling may blend
            // them. For the picture at rows 64 to 191, rows 65 to 190 must have the exact colour
            // and rows up to 62 and from 193 on must be clear.
            if (picture.adjusted(1, 1, -1, -1).contains(x, y))
                QVERIFY2(pixel == QColor(200, 30, 40), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            else if (!picture.adjusted(-1, -1, 1, 1).contains(x, y))
                QVERIFY2(pixel.alpha() == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    // A null image has no pixels to scale and gives no data.
    QVERIFY(!RepositorySettingsSheet::normalizedIconData(QImage()));
}

void RepositorySettingsSheetTest::loadsTheCurrentSettings_data() {
    QTest::addColumn<RepositoryKind>("kind");
    QTest::addColumn<QString>("help");
    QTest::newRow("git")
        << RepositoryKind::git
        << "Set the Git `origin` remote used by Pull and Push. HTTPS, SSH, and local paths are "
           "supported.";
    QTest::newRow("mercurial")
        << RepositoryKind::mercurial
        << "Set the Mercurial `default` path used by Pull and Push. HTTPS, SSH, and local "
           "paths are supported.";
}

void RepositorySettingsSheetTest::loadsTheCurrentSettings() {
    QFETCH(RepositoryKind, kind);
    QFETCH(QString, help);
    SettingsFixture fixture(kind);
    QVERIFY(fixture.model);
    // Stored before the sheet is made, so that the sheet finds it as the current icon.
    QVERIFY(fixture.model->setRepositoryIcon(
        RepositorySettingsSheet::normalizedIconData(filled({8, 8}, Qt::blue)), false));
    RepositorySettingsSheet* sheet = fixture.present();
    QCOMPARE(sheet->width(), RepositorySettingsSheet::sheetWidth);
    QCOMPARE(sheet->addressField()->text(), fixture.remote);
    QCOMPARE(sheet->helpLabel()->text(), help);
    // As plain text the help shows its backticks as they are and is not read as markup.
    QCOMPARE(sheet->helpLabel()->textFormat(), Qt::PlainText);
    QVERIFY(sheet->iconWell()->image());
    QCOMPARE(centre(*sheet->iconWell()->image()), QColor(Qt::blue));
    QVERIFY(sheet->removeButton()->isEnabled());
    // An icon that was loaded from the store is shown but does not count as a change, so Save has
    // nothing to do for it.
    QVERIFY(!sheet->pendingIconData() && !sheet->removesIcon());

    // Without a selection the help names the Mercurial path.
    AppModelTaskSeam::setSelectedRepository(*fixture.model, std::nullopt);
    // Made directly and not through present(), which would replace the fixture's sheet. The git
    // row gets the Mercurial wording here too, as nothing is selected any more.
    RepositorySettingsSheet none(*fixture.model, fixture.services.defaults());
    QVERIFY(none.remoteHelpText().contains(QStringLiteral("`default`")));
}

void RepositorySettingsSheetTest::drops() {
    SettingsFixture fixture;
    QVERIFY(fixture.model);
    RepositorySettingsSheet* sheet = fixture.present();
    QVERIFY(!sheet->iconWell()->image());
    QVERIFY(!sheet->removeButton()->isEnabled());
    QTemporaryDir files;
    const QString red = writeImage(files, QStringLiteral("red.png"), Qt::red);
    const QString green = writeImage(files, QStringLiteral("green.png"), Qt::green);
    const QString blue = writeImage(files, QStringLiteral("blue.png"), Qt::blue);

    // Three files: the first is taken, normalised.
    QVERIFY(drop(sheet->iconWell(),
                 {QUrl::fromLocalFile(red), QUrl::fromLocalFile(green), QUrl::fromLocalFile(blue)}));
    QVERIFY(sheet->pendingIconData());
    const QImage pending = QImage::fromData(*sheet->pendingIconData());
    // The well and the pending data hold the normalised 256 × 256 icon and not the 40 × 20 picture
    // from the file.
    QCOMPARE(pending.size(), QSize(256, 256));
    QCOMPARE(centre(pending), QColor(Qt::red));
    QCOMPARE(sheet->iconWell()->image()->size(), QSize(256, 256));
    QVERIFY(sheet->removeButton()->isEnabled());
    QVERIFY(!fixture.model->presentedError());

    // An empty drop is refused and says nothing.
    QVERIFY(!drop(sheet->iconWell(), {}));
    QVERIFY(!fixture.model->presentedError());

    // A text file: the error, and the well and the pending icon as they were.
    const QString text = files.filePath(QStringLiteral("notes.png"));
    // The name ends in .png but the content is text, so the refusal has to come from reading the
    // file.
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture\n");
    file.close();
    // A copy of the bytes, so that the comparison after the refused drop would notice a replaced
    // icon.
    const QByteArray before = *sheet->pendingIconData();
    QVERIFY(!drop(sheet->iconWell(), {QUrl::fromLocalFile(text)}));
    QVERIFY(fixture.model->presentedError());
    QCOMPARE(fixture.model->presentedError()->title, QStringLiteral("Repository Icon"));
    QCOMPARE(fixture.model->presentedError()->message, QStringLiteral("Choose a readable image file."));
    QCOMPARE(*sheet->pendingIconData(), before);
    QCOMPARE(centre(*sheet->iconWell()->image()), QColor(Qt::red));
    // Nothing is stored before Save.
    QVERIFY(fixture.model->repositoryIcons().isEmpty());
}

// A picture beyond Qt's allocation limit whole is read at the icon's size; one that even so cannot be read
// for its size says so.
void RepositorySettingsSheetTest::largePictures_data() {
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QString>("refusal");
    // At four bytes a pixel the whole picture takes 7000 × 7000 × 4 = 196 million bytes, while the
    // icon needs 256 × 256 × 4 = 262144.
    QTest::newRow("7000 × 7000") << test::pngImage(QSize(7000, 7000), Qt::red) << QString();
    // Whole, this one takes 16000 × 16000 × 4 = 1024 million bytes. The expected message names the
    // size, so the size has to be known although the picture is not read.
    QTest::newRow("16000 × 16000, read only whole")
        << test::emptyBmp(QSize(16000, 16000))
        << QStringLiteral(
               "The image is too large to read (16000 × 16000 pixels). Choose a smaller image file.");
}

void RepositorySettingsSheetTest::largePictures() {
    QFETCH(QByteArray, picture);
    QFETCH(QString, refusal);
    SettingsFixture fixture;
    QVERIFY(fixture.model);
    RepositorySettingsSheet* sheet = fixture.present();
    QTemporaryDir files;
    // Without a suffix the format can be told from the content alone.
    const QString path = files.filePath(QStringLiteral("picture"));
    test::writeFile(path, picture);
    const bool taken = drop(sheet->iconWell(), {QUrl::fromLocalFile(path)});
    // An empty refusal means that the row expects the picture to be taken. The rows with a message
    // end inside this branch.
    if (!refusal.isEmpty()) {
        QVERIFY(!taken);
        QVERIFY(fixture.model->presentedError());
        QCOMPARE(fixture.model->presentedError()->title, QStringLiteral("Repository Icon"));
        QCOMPARE(fixture.model->presentedError()->message, refusal);
        QVERIFY(!sheet->pendingIconData());
        return;
    }
    QVERIFY2(taken, qPrintable(test::errorText(*fixture.model)));
    const QImage pending = QImage::fromData(*sheet->pendingIconData());
    QCOMPARE(pending.size(), QSize(256, 256));
    QCOMPARE(centre(pending), QColor(Qt::red));
}

void RepositorySettingsSheetTest::onlyRegularFilesAreRead_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("link to a fifo") << "link to fifo";
    // This row's value is itself the path: it matches none of the names tested below and reaches
    // the last branch.
    QTest::newRow("device") << "/dev/zero";
    QTest::newRow("folder") << "folder";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("web address") << "web";
    QTest::newRow("picture beyond the allocation limit") << "bomb";
    QTest::newRow("link to an image") << "link to image";
}

void RepositorySettingsSheetTest::onlyRegularFilesAreRead() {
    QFETCH(QString, what);
    SettingsFixture fixture;
    QVERIFY(fixture.model);
    RepositorySettingsSheet* sheet = fixture.present();
    QTemporaryDir files;
    // Made in every row, though two of them use it. A sheet that opened it for reading would block
    // the test, so the kind of file has to be known before it is opened.
    const QString fifo = fifoIn(files);
    QVERIFY(!fifo.isEmpty());
    const QString image = writeImage(files, QStringLiteral("image.png"), Qt::red);
    QUrl url;
    if (what == QLatin1String("fifo")) {
        url = QUrl::fromLocalFile(fifo);
    } else if (what == QLatin1String("link to fifo") || what == QLatin1String("link to image")) {
        const QString link = files.filePath(QStringLiteral("link.png"));
        // Both links are called link.png, so the name gives no hint of the target. One link must
        // be refused and the other taken, which shows that the target decides and not the link.
        QVERIFY(QFile::link(what.endsWith(QLatin1String("fifo")) ? fifo : image, link));
        url = QUrl::fromLocalFile(link);
    } else if (what == QLatin1String("folder")) {
        url = QUrl::fromLocalFile(files.path());
    } else if (what == QLatin1String("missing")) {
        url = QUrl::fromLocalFile(files.filePath(QStringLiteral("gone.png")));
    } else if (what == QLatin1String("bomb")) {
        // A few bytes that announce 60000 × 60000 pixels.
        const QString bomb = files.filePath(QStringLiteral("bomb.ppm"));
        QFile file(bomb);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The zeros are added as a QByteArray with a length, since a plain string would end at the
        // first zero. The file is 83 bytes long, but its pixels would take 60000 × 60000 × 3 =
        // 10.8 thousand million.
        file.write("P6\n60000 60000\n255\n" + QByteArray(64, '\0'));
        file.close();
        url = QUrl::fromLocalFile(bomb);
    } else if (what == QLatin1String("web")) {
        url = QUrl(QStringLiteral("https://example.com/icon.png"));
    } else {
        url = QUrl::fromLocalFile(what);
    }
    const bool accepted = sheet->loadIcon(url);
    // The link to an image is the one row that is taken. Each row ends with either a pending icon
    // or an error, and not with both or neither.
    QCOMPARE(accepted, what == QLatin1String("link to image"));
    QCOMPARE(sheet->pendingIconData().has_value(), accepted);
    QCOMPARE(fixture.model->presentedError().has_value(), !accepted);
}

void RepositorySettingsSheetTest::svgDrawingsNamingOtherFiles_data() {
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("accepted");
    // Four images in three forms make twelve rows. The rows with a picture of its own keep the
    // test from passing by refusing every drawing that has an <image>.
    for (const QString form : {"plain", "compressed", "inside a picture inside"}) {
        QTest::addRow("a FIFO, %s", qPrintable(form)) << "fifo" << form << false;
        QTest::addRow("standard input, %s", qPrintable(form)) << "/dev/stdin" << form << false;
        QTest::addRow("a link to /dev/zero, %s", qPrintable(form)) << "zero" << form << false;
        QTest::addRow("a picture of its own, %s", qPrintable(form)) << "data" << form << true;
    }
}

// Qt's SVG reader opens by itself whatever file an <image> names, on the thread that imports the icon.
void RepositorySettingsSheetTest::svgDrawingsNamingOtherFiles() {
    QFETCH(QString, named);
    QFETCH(QString, form);
    QFETCH(bool, accepted);
    SettingsFixture fixture;
    QVERIFY(fixture.model);
    RepositorySettingsSheet* sheet = fixture.present();
    QTemporaryDir files;
    const QString fifo = fifoIn(files);
    QVERIFY(!fifo.isEmpty());
    const QString zero = files.filePath(QStringLiteral("zero.svg"));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
    // Standard input is a pipe that nobody writes to.
    int pipe[2];
    // The write end stays open in this process, so a read from standard input would wait and not
    // see the end of the input.
    QCOMPARE(::pipe(pipe), 0);
    const int savedInput = ::dup(STDIN_FILENO);
    QCOMPARE(::dup2(pipe[0], STDIN_FILENO), STDIN_FILENO);
    // A failed check returns from the function at once, so a guard puts standard input back on
    // every way out. It must be restored before the saved descriptor is closed.
    const auto restore = qScopeGuard([&] {
        ::dup2(savedInput, STDIN_FILENO);
        for (const int descriptor : {savedInput, pipe[0], pipe[1]})
            ::close(descriptor);
    });

    // The row for standard input matches none of the three names, and its value is used as the
    // path.
    const QByteArray href = named == QLatin1String("fifo")   ? QFile::encodeName(fifo)
                            : named == QLatin1String("zero") ? QFile::encodeName(zero)
                            : named == QLatin1String("data")
                                ? "data:image/png;base64," + test::pngImage(QSize(4, 2)).toBase64()
                                : named.toUtf8();
    QByteArray drawing = drawingWithImage(href);
    // Compressed or packed as base64 in an outer drawing, the file does not show the inner name as
    // plain text. Looking through its bytes for an href would therefore not find it.
    if (form == QLatin1String("compressed"))
        drawing = gzipped(drawing);
    else if (form == QLatin1String("inside a picture inside"))
        drawing = drawingWithImage("data:image/svg+xml;base64," + drawing.toBase64());
    const QString path = files.filePath(QStringLiteral("drawing.svg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(drawing);
    file.close();

    bool loaded = false;
    {
        // The block ends right after the import, so the watchdog covers that one call and not the
        // checks that follow.
        const test::Watchdog watchdog("importing an SVG drawing that names another file");
        loaded = sheet->loadIcon(QUrl::fromLocalFile(path));
    }
    QCOMPARE(loaded, accepted);
    QCOMPARE(sheet->pendingIconData().has_value(), accepted);
    if (accepted) {
        QVERIFY(!fixture.model->presentedError());
        // The picture it carries is drawn over the green.
        QCOMPARE(centre(*sheet->iconWell()->image()), QColor(Qt::blue));
    } else {
        QVERIFY(fixture.model->presentedError());
        QCOMPARE(fixture.model->presentedError()->title, QStringLiteral("Repository Icon"));
        QCOMPARE(fixture.model->presentedError()->message, QStringLiteral("Choose a readable image file."));
    }
}

void RepositorySettingsSheetTest::choosingThroughThePanel() {
    SettingsFixture fixture;
    QVERIFY(fixture.model);
    RepositorySettingsSheet* sheet = fixture.present();
    // The answer has to be scripted before the click, as the panel is asked for and answered while
    // the click is handled.
    fixture.services.dialogs->cancelOpenPanel();
    sheet->chooseButton()->click();
    QCOMPARE(fixture.services.dialogs->openPanels.size(), 1);
    // A copy, which does not depend on the list that the next click adds to.
    const OpenPanelRequest request = fixture.services.dialogs->openPanels.first();
    QCOMPARE(request.title, QStringLiteral("Choose Repository Icon"));
    QCOMPARE(request.prompt, QStringLiteral("Choose Icon"));
    QVERIFY(request.canChooseFiles && !request.canChooseDirectories && !request.allowsMultipleSelection);
    QVERIFY(request.allowedMimeTypes.contains(QStringLiteral("image/png")));
    QVERIFY(request.allowedMimeTypes.contains(QStringLiteral("image/jpeg")));
    QVERIFY(!request.allowedMimeTypes.contains(QStringLiteral("text/plain")));
    // No pictures folder: the panel's own home folder.
    QCOMPARE(request.directory, QString());
    QVERIFY(!sheet->pendingIconData());
    QVERIFY(!fixture.model->presentedError());

    // The folder is made for this step and removed again, so that later tests once more find no
    // pictures folder.
    const QString pictures = QDir::home().filePath(QStringLiteral("Pictures"));
    QVERIFY(QDir().mkpath(pictures));
    fixture.services.dialogs->cancelOpenPanel();
    sheet->chooseButton()->click();
    QCOMPARE(fixture.services.dialogs->openPanels.size(), 2);
    QCOMPARE(fixture.services.dialogs->openPanels.last().directory, pictures);
    QVERIFY(QDir(pictures).removeRecursively());

    QTemporaryDir files;
    // The scripted answer is a list of URLs, and here it holds a file. The icon then takes the
    // same way into the sheet as a real choice would.
    fixture.services.dialogs->chooseFolders({QUrl::fromLocalFile(writeImage(files, "green.png", Qt::green))});
    sheet->chooseButton()->click();
    QVERIFY(sheet->pendingIconData());
    QCOMPARE(centre(*sheet->iconWell()->image()), QColor(Qt::green));
}

void RepositorySettingsSheetTest::removeThenSave() {
    SettingsFixture fixture;
    QVERIFY(fixture.model);
    QVERIFY(fixture.model->setRepositoryIcon(
        RepositorySettingsSheet::normalizedIconData(filled({8, 8}, Qt::blue)), false));
    RepositorySettingsSheet* sheet = fixture.present();
    sheet->removeButton()->click();
    QVERIFY(!sheet->iconWell()->image());
    QVERIFY(!sheet->removeButton()->isEnabled());
    // Save tells three cases apart: a pending icon is stored, removesIcon deletes the stored one,
    // and with neither the store is left as it is. Removing must therefore also leave no pending
    // icon.
    QVERIFY(sheet->removesIcon() && !sheet->pendingIconData());
    sheet->saveButton()->click();
    // The address was not changed, so there is no task to wait for and the sheet is closed when
    // the click returns.
    QVERIFY(!fixture.model->showRemoteSheet());
    QVERIFY(fixture.model->repositoryIcons().isEmpty());
    QVERIFY(fixture.model->activity().isEmpty());

    // Saving again without touching the icon keeps whatever is stored.
    QVERIFY(fixture.model->setRepositoryIcon(
        RepositorySettingsSheet::normalizedIconData(filled({8, 8}, Qt::red)), false));
    // A newly made sheet starts without the removal chosen in the one before, so this Save must
    // leave the red icon alone.
    fixture.present()->saveButton()->click();
    QCOMPARE(fixture.model->repositoryIcons().size(), 1);
}

void RepositorySettingsSheetTest::cancelStoresNothing() {
    SettingsFixture fixture;
    QVERIFY(fixture.model);
    QVERIFY(fixture.model->setRepositoryIcon(
        RepositorySettingsSheet::normalizedIconData(filled({8, 8}, Qt::blue)), false));
    RepositorySettingsSheet* sheet = fixture.present();
    QTemporaryDir files;
    QVERIFY(sheet->loadIcon(QUrl::fromLocalFile(writeImage(files, QStringLiteral("red.png"), Qt::red))));
    // Both the icon and the address are changed, so that Cancel has two things to drop.
    sheet->addressField()->setText(QStringLiteral("https://example.com/elsewhere"));
    sheet->cancelButton()->click();
    QVERIFY(!fixture.model->showRemoteSheet());
    QVERIFY(fixture.model->activity().isEmpty());
    QCOMPARE(centre(fixture.model->repositoryIcons().first()), QColor(Qt::blue));
    // Reopened: the stored icon and address again.
    sheet = fixture.present();
    QCOMPARE(centre(*sheet->iconWell()->image()), QColor(Qt::blue));
    QCOMPARE(sheet->addressField()->text(), fixture.remote);
}

void RepositorySettingsSheetTest::failedIconStoreKeepsTheSheetOpen() {
    SettingsFixture fixture;
    QVERIFY(fixture.model);
    // A plain file is put where the application's folder belongs, so nothing can be stored below
    // it. The fixture's constructor has removed the folder, which leaves the name free.
    const QString tandril = ApplicationSupport::subdirectory({QStringLiteral("Tandril")}, false);
    QDir().mkpath(QFileInfo(tandril).absolutePath());
    QFile blocker(tandril);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RepositorySettingsSheet* sheet = fixture.present();
    QTemporaryDir files;
    QVERIFY(sheet->loadIcon(QUrl::fromLocalFile(writeImage(files, QStringLiteral("red.png"), Qt::red))));
    sheet->addressField()->setText(QStringLiteral("https://example.com/elsewhere"));
    sheet->saveButton()->click();
    // Removed before the checks, because a failed check returns at once and would leave the file
    // in the way of later tests.
    QFile::remove(tandril);
    QVERIFY(fixture.model->showRemoteSheet());
    QVERIFY(fixture.model->presentedError());
    QCOMPARE(fixture.model->presentedError()->title, QStringLiteral("Repository Icon"));
    // The remote was not touched, and the sheet keeps its fields.
    QVERIFY(fixture.model->activity().isEmpty());
    QVERIFY(sheet->pendingIconData());
    QCOMPARE(sheet->addressField()->text(), QStringLiteral("https://example.com/elsewhere"));
}

void RepositorySettingsSheetTest::addressesThatClose_data() {
    QTest::addColumn<QString>("address");
    // A blank address leaves the remote as it was and does not remove it.
    QTest::newRow("blank") << QString();
    QTest::newRow("spaces and line breaks") << QStringLiteral("  \n \t\n");
    QTest::newRow("unchanged") << QStringLiteral("https://example.com/team/project");
    // Spaces and line breaks round the address do not count as a change.
    QTest::newRow("unchanged within spaces") << QStringLiteral("  https://example.com/team/project \n");
}

void RepositorySettingsSheetTest::addressesThatClose() {
    QFETCH(QString, address);
    SettingsFixture fixture(RepositoryKind::mercurial);
    QVERIFY(fixture.model);
    RepositorySettingsSheet* sheet = fixture.present();
    sheet->addressField()->setText(address);
    // The Return key in the address field does the work of the Save button.
    QTest::keyClick(sheet->addressField(), Qt::Key_Return);
    QVERIFY(!fixture.model->showRemoteSheet());
    QVERIFY(fixture.model->activity().isEmpty());
    // Asked of Mercurial itself and not of the model, so the check sees what the repository really
    // holds. The output ends in a line break, hence the trimming.
    QCOMPARE(fixture.repository.hg({QStringLiteral("paths"), QStringLiteral("default")}).trimmed(),
             fixture.remote.toUtf8());
}

void RepositorySettingsSheetTest::changedAddressKeepsTheSheetOpenUntilSaved() {
    SettingsFixture fixture;
    QVERIFY(fixture.model);
    RepositorySettingsSheet* sheet = fixture.present();

    // Refused by the backend: the error, and the sheet open with what was typed.
    const QString refused = QStringLiteral("https://example.com/one\nhttps://example.com/two");
    sheet->addressField()->setText(refused);
    sheet->saveButton()->click();
    // Checked before the event loop runs again, while the task is still under way. Save is
    // disabled for that time, so a second click cannot start another.
    QCOMPARE(fixture.model->activity(), QStringLiteral("Saving remote path"));
    QVERIFY(!sheet->saveButton()->isEnabled());
    QVERIFY(test::waitUntilIdle(*fixture.model));
    QVERIFY(fixture.model->presentedError());
    QCOMPARE(fixture.model->presentedError()->title, QStringLiteral("Saving remote path"));
    QVERIFY(fixture.model->showRemoteSheet());
    // After the failure Save is enabled again, so the address can be corrected and saved from the
    // same sheet.
    QVERIFY(sheet->saveButton()->isEnabled());
    QCOMPARE(sheet->addressField()->text(), refused);

    // Accepted: stored trimmed, and the model closes the sheet.
    fixture.model->setPresentedError(std::nullopt);
    // Cleared first, so that an error found after the second save can come from that save alone.
    sheet->addressField()->setText(QStringLiteral("  /srv/elsewhere \t"));
    sheet->saveButton()->click();
    // The sheet is still open straight after the click, as the model closes it when the task has
    // succeeded and not when it starts.
    QVERIFY(fixture.model->showRemoteSheet());
    QVERIFY(test::waitUntilIdle(*fixture.model));
    QVERIFY2(!fixture.model->presentedError(), qPrintable(test::errorText(*fixture.model)));
    QVERIFY(!fixture.model->showRemoteSheet());
    // Read back through git, which shows the address stored without the spaces and the tab that
    // were typed round it.
    QCOMPARE(fixture.repository
                 .git({QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")})
                 .trimmed(),
             QByteArray("/srv/elsewhere"));
}

QTEST_MAIN(RepositorySettingsSheetTest)
#include "tst_RepositorySettingsSheet.moc"
