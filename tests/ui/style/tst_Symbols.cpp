#include "ui/style/Symbols.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tandril;

class SymbolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // As the application starts: a session without desktop settings names hicolor, the icon theme is
    // prepared first, and whatever looks up an icon next (a style's dialog icon here) changes nothing.
    void initTestCase() {
        // Where and what the desktop's generic platform theme looks in; the offscreen one has neither.
        QIcon::setThemeSearchPaths({u"/usr/share/icons"_s});
        QIcon::setThemeName(u"hicolor"_s);
        Symbols::prepareIconTheme();
        QIcon::fromTheme(u"dialog-warning"_s).pixmap(16);
    }

    void themeIconsWhateverWasLookedUpFirst() {
        if (!QFile::exists(u"/usr/share/icons/Adwaita/index.theme"_s))
            QSKIP("the Adwaita icon theme is not installed");
        const QIcon chevron = QIcon::fromTheme(Symbols::themeIconName(u"chevron.down"_s));
        QVERIFY(!chevron.isNull());
        QImage themed(16, 16, QImage::Format_ARGB32_Premultiplied);
        themed.fill(Qt::transparent);
        QPainter painter(&themed);
        chevron.paint(&painter, themed.rect());
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(themed.rect(), Qt::black);
        painter.end();
        QCOMPARE(Symbols::pixmap(u"chevron.down"_s, 16, Qt::black).toImage(), themed);
    }
};

QTEST_MAIN(SymbolsTest)
#include "tst_Symbols.moc"
