#include "ui/style/TextStyles.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tandril;

class TextStylesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A platform theme may hand over a proportional font as the fixed one; the diff's columns need one that
    // is fixed whatever it says.
    void fixedPitchReplacesAProportionalFont() {
        const QFont proportional(u"DejaVu Sans"_s);
        QVERIFY(!QFontInfo(proportional).fixedPitch());
        QVERIFY(QFontInfo(TextStyles::fixedPitch(proportional)).fixedPitch());
    }

    void fixedPitchKeepsAFixedFont() {
        const QFont fixed(u"DejaVu Sans Mono"_s);
        QVERIFY(QFontInfo(fixed).fixedPitch());
        QCOMPARE(QFontInfo(TextStyles::fixedPitch(fixed)).family(), QFontInfo(fixed).family());
    }

    void monospacedIsFixedPitch() { QVERIFY(QFontInfo(TextStyles::monospaced(13)).fixedPitch()); }
};

QTEST_MAIN(TextStylesTest)
#include "tst_TextStyles.moc"
