/*
 * Checks how the About sheet picks its icon and version text, including the fallbacks, and how it
 * closes. The static helpers are called directly with chosen inputs, while the labels and the
 * Return key are tested on a built sheet. The window icon and application version are
 * process-wide, so each test that depends on one sets it before using it.
 */
#include "ui/sheets/AboutTandrilView.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>

using namespace tandril;

namespace {

// Works in device pixels: a 128-point pixmap at ratio 2 is 256 pixels wide, so the sample is taken
// at 128, 128.
QColor centre(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class AboutSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void iconFallsBackToTheWindowIcon_data();
    void iconFallsBackToTheWindowIcon();
    void versionFallsBack();
    void layoutAndReturnCloses();
};

void AboutSheetTest::iconFallsBackToTheWindowIcon_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<bool>("own");
    QTest::newRow("the application's resource") << AboutTandrilView::iconResource << true;
    QTest::newRow("missing resource") << QStringLiteral(":/icons/Missing.svg") << false;
    // This text is a marker, not a path: the test swaps it for a temporary file whose content
    // cannot be parsed.
    QTest::newRow("no picture") << QStringLiteral("not an svg") << false;
}

void AboutSheetTest::iconFallsBackToTheWindowIcon() {
    QFETCH(QString, resource);
    QFETCH(bool, own);
    QString path = resource;
    // Declared outside the branch because the file is removed when this object is destroyed, and
    // the path is still used at the end of the test.
    QTemporaryFile garbage;
    if (resource == QLatin1String("not an svg")) {
        QVERIFY(garbage.open());
        garbage.write("<svg this is not");
        garbage.close();
        path = garbage.fileName();
    }
    // A flat colour makes the source of the icon visible from one pixel: magenta at the centre
    // means the window icon was used.
    QPixmap magenta(64, 64);
    magenta.fill(Qt::magenta);
    QApplication::setWindowIcon(QIcon(magenta));

    const QPixmap icon = AboutTandrilView::applicationIcon(AboutTandrilView::iconSize, 2.0, path);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.deviceIndependentSize().toSize(), QSize(128, 128));
    QCOMPARE(centre(icon) == QColor(Qt::magenta), !own);
    // Unlike the sheet's icon, this one has no fallback: an unusable path gives a null icon.
    QCOMPARE(AboutTandrilView::windowIcon(path).isNull(), !own);
}

void AboutSheetTest::versionFallsBack() {
    QCOMPARE(AboutTandrilView::versionText(QString()), QStringLiteral("1.0.0"));
    QCOMPARE(AboutTandrilView::versionText(QStringLiteral("2.4.1")), QStringLiteral("2.4.1"));
    // Must come before the sheet is built, since its label is checked without any later update.
    QApplication::setApplicationVersion(QString());
    AboutTandrilView unstated;
    QCOMPARE(unstated.versionLabel()->text(), QStringLiteral("Version 1.0.0"));
}

void AboutSheetTest::layoutAndReturnCloses() {
    QApplication::setApplicationVersion(QStringLiteral("3.0.2"));
    AboutTandrilView about;
    bool dismissed = false;
    about.setDismissAction([&dismissed] { dismissed = true; });
    about.show();
    QCOMPARE(about.width(), AboutTandrilView::sheetWidth);
    QCOMPARE(about.windowModality(), Qt::WindowModal);
    QCOMPARE(about.versionLabel()->text(), QStringLiteral("Version 3.0.2"));
    QCOMPARE(about.iconView()->size(), QSize(128, 128));
    QVERIFY(about.iconView()->accessibleName().startsWith(QStringLiteral("Tandril ")));
    QVERIFY(about.iconView()->accessibleName().endsWith(QStringLiteral(" icon")));
    QVERIFY(about.closeButton()->isDefault());
    // The key goes to the sheet, not the button; the button reacts because it is the default.
    QTest::keyClick(&about, Qt::Key_Return);
    QVERIFY(dismissed);
}

QTEST_MAIN(AboutSheetTest)
#include "tst_AboutSheet.moc"
