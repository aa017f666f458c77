/*
 * Pins how a path yields its extension and whether that extension stands for an image; both are
 * checked from the same table row, the second on the result of the first.
 */
#include "platform/FileTypes.h"

#include <QTest>

using namespace tandril;

class FileTypesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void images_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("image");
        QTest::newRow("png") << "icon.png"
                             << "png" << true;
        // The extension keeps the case it has in the path, while the image test ignores case.
        QTest::newRow("upper-case in a folder") << "assets/Photo.JPG"
                                                << "JPG" << true;
        QTest::newRow("svg") << "a b/logo.svg"
                             << "svg" << true;
        // Only the text after the last dot counts: "gif", not "tar.gif".
        QTest::newRow("two dots") << "archive.tar.gif"
                                  << "gif" << true;
        QTest::newRow("text") << "notes.txt"
                              << "txt" << false;
        QTest::newRow("pdf is no image") << "paper.pdf"
                                         << "pdf" << false;
        QTest::newRow("no extension") << "Makefile"
                                      << "" << false;
        // A dot at the start of the name begins a hidden file's name and not an extension, so
        // ".png" is no image.
        QTest::newRow("dot file") << ".png"
                                  << "" << false;
        QTest::newRow("unknown extension") << "data.zzqqx"
                                           << "zzqqx" << false;
        // Only the last path component is searched; otherwise this would give "2/README".
        QTest::newRow("dot in a folder only") << "v1.2/README"
                                              << "" << false;
        QTest::newRow("trailing dot") << "image."
                                      << "" << false;
    }
    void images() {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(bool, image);
        QCOMPARE(FileTypes::pathExtension(path), extension);
        QCOMPARE(FileTypes::isImageExtension(FileTypes::pathExtension(path)), image);
    }
};

QTEST_GUILESS_MAIN(FileTypesTest)
#include "tst_FileTypes.moc"
