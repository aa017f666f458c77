/*
 * Checks how the stored button appearance setting reaches widgets: parsing of the stored text,
 * live restyling of push buttons, and the background and palette of a toolbar. The widget tests
 * apply a modifier once, write the setting through the shared settings object, then compare style
 * pointers, size hints, palettes or single rendered pixels. They never wait on the event loop
 * after a write, so a change has to arrive before setString or remove returns. Each test function
 * starts from an empty settings file, which stands for the platform look.
 */
#include "platform/UserDefaults.h"
#include "ui/style/AppButtonAppearance.h"
#include "ui/style/HistoricalButtonStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace tandril;

class ButtonAppearanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void storedValue_data();
    void storedValue();
    void switchesLiveWithTheSetting();
    void disabledIsDimmedAndDesaturated();
    void pressedMovesDownAndMirrorsTheFace();
    void labelFontIgnoresTheSurroundingFont();
    void barBackgroundFollowsTheSetting();
    void barLabelsStandOutInADarkPalette();

private:
    QImage render(QWidget& widget);

    // Declared before the settings object, so at destruction the settings go first and the
    // directory holding their file is removed after them.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<UserDefaults> defaults;
};

// Qt Test runs this before each test function and each data row, so a value written by one test
// can't decide the look in the next.
void ButtonAppearanceTest::init() {
    folder = std::make_unique<QTemporaryDir>();
    defaults = std::make_unique<UserDefaults>(folder->filePath(QStringLiteral("defaults.ini")));
}

QImage ButtonAppearanceTest::render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing only DrawChildren leaves out the window background. Pixels the widget doesn't paint
    // stay transparent, which lets the tests read opacity straight from the alpha channel.
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

void ButtonAppearanceTest::storedValue_data() {
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<ButtonAppearance>("appearance");
    // Only the exact text selects the 10.7 look. A missing or empty value, another case or one
    // leading space falls back to the system look, as the rows below show.
    QTest::newRow("10.7") << std::optional<QString>("Mac OS 10.7") << ButtonAppearance::macOS10_7;
    QTest::newRow("default") << std::optional<QString>("macOS Default") << ButtonAppearance::system;
    QTest::newRow("missing") << std::optional<QString>() << ButtonAppearance::system;
    QTest::newRow("empty") << std::optional<QString>("") << ButtonAppearance::system;
    QTest::newRow("other case") << std::optional<QString>("mac os 10.7") << ButtonAppearance::system;
    QTest::newRow("padded") << std::optional<QString>(" Mac OS 10.7") << ButtonAppearance::system;
}

void ButtonAppearanceTest::storedValue() {
    QFETCH(std::optional<QString>, stored);
    QFETCH(ButtonAppearance, appearance);
    QCOMPARE(buttonAppearanceFromStored(stored), appearance);
}

void ButtonAppearanceTest::switchesLiveWithTheSetting() {
    QPushButton primary(QStringLiteral("Clone"));
    QPushButton secondary(QStringLiteral("Cancel"));
    auto* primaryLook = AppButtonAppearanceModifier::apply(&primary, AppButtonProminence::primary, *defaults);
    AppButtonAppearanceModifier::apply(&secondary, AppButtonProminence::secondary, *defaults);
    // Nothing is stored yet, so the platform style applies. Both styles are shared instances,
    // which makes comparing pointers enough.
    QCOMPARE(primary.style(), PlatformButtonStyle::shared());
    QCOMPARE(primaryLook->prominence(), AppButtonProminence::primary);

    defaults->setString(buttonAppearanceKey, QStringLiteral("Mac OS 10.7"));
    QCOMPARE(primary.style(), HistoricalButtonStyle::shared());
    QCOMPARE(secondary.style(), HistoricalButtonStyle::shared());
    // The size hint is checked as well as the pointer, since a layout needs the new height, shadow
    // included, and not one kept from the earlier style.
    QCOMPARE(primary.sizeHint().height(),
             HistoricalButtonStyle::minimumHeight + HistoricalButtonStyle::shadowMargin);

    // An unrecognised value must switch back to the platform style rather than leave the last
    // valid look in place. Removing the key afterwards must keep it there.
    defaults->setString(buttonAppearanceKey, QStringLiteral("mac os 10.7"));
    QCOMPARE(primary.style(), PlatformButtonStyle::shared());
    defaults->remove(buttonAppearanceKey);
    QCOMPARE(secondary.style(), PlatformButtonStyle::shared());
}

void ButtonAppearanceTest::disabledIsDimmedAndDesaturated() {
    defaults->setString(buttonAppearanceKey, QStringLiteral("Mac OS 10.7"));
    QPushButton button(QStringLiteral("Commit"));
    AppButtonAppearanceModifier::apply(&button, AppButtonProminence::primary, *defaults);
    button.resize(120, 25);
    // Both renders sample this same point, so any difference between the two colours comes from
    // the enabled state alone.
    const QPoint face(60, 6);
    const QColor enabled = render(button).pixelColor(face);
    button.setEnabled(false);
    const QColor disabled = render(button).pixelColor(face);
    QCOMPARE(enabled.alpha(), 255);
    // The image starts out transparent, so the opacity of the dimmed button shows up as alpha. The
    // tolerance of 0.02 is about 5 steps of 255.
    QVERIFY(qAbs(disabled.alphaF() - HistoricalButtonStyle::disabledOpacity) < 0.02);
    // The blue face keeps a quarter of its saturation.
    QVERIFY(disabled.hsvSaturationF() < enabled.hsvSaturationF() * 0.4);
    // The face must keep some colour, so a fully grey one fails. With an enabled saturation of
    // 0.6, a quarter is 0.15 and the limit above is 0.24, which leaves room for rounding.
    QVERIFY(disabled.hsvSaturationF() > 0.0);
}

void ButtonAppearanceTest::pressedMovesDownAndMirrorsTheFace() {
    defaults->setString(buttonAppearanceKey, QStringLiteral("Mac OS 10.7"));
    // The button has no text, so no glyph can cover the pixels sampled in the middle column.
    QPushButton button;
    AppButtonAppearanceModifier::apply(&button, AppButtonProminence::secondary, *defaults);
    button.resize(80, 25);
    const QImage up = render(button);
    button.setDown(true);
    const QImage down = render(button);
    // The top border row moves one point down; the face's light top becomes its dark bottom.
    QCOMPARE(down.pixelColor(40, 1), up.pixelColor(40, 0));
    // Row 3 of the raised button and row 4 of the pressed one are the same row of the face after
    // the shift by one, so the darker grey comes from the flipped gradient and not from the
    // movement.
    const QRgb topUp = up.pixel(40, 3);
    const QRgb topDown = down.pixel(40, 4);
    QVERIFY(qGray(topDown) < qGray(topUp));
    const auto gradient =
        HistoricalButtonChrome::fillGradient(AppButtonProminence::secondary, true, QRectF(0, 0, 10, 10));
    // For a rectangle 10 high, the pressed gradient runs from y = 10 up to y = 0.
    QCOMPARE(gradient.start(), QPointF(0, 10));
    QCOMPARE(gradient.finalStop(), QPointF(0, 0));
}

void ButtonAppearanceTest::labelFontIgnoresTheSurroundingFont() {
    defaults->setString(buttonAppearanceKey, QStringLiteral("Mac OS 10.7"));
    QPushButton button(QStringLiteral("Choose…"));
    QFont large = button.font();
    // A font this large would widen the size hint visibly if the style measured with the button's
    // own font.
    large.setPixelSize(30);
    button.setFont(large);
    AppButtonAppearanceModifier::apply(&button, AppButtonProminence::secondary, *defaults);
    // families() returns the requested names, not the font finally resolved, so this holds on
    // machines without that font.
    QCOMPARE(HistoricalButtonStyle::labelFont().families().first(), QStringLiteral("Lucida Grande"));
    QCOMPARE(HistoricalButtonStyle::labelFont().pixelSize(), 12);
    const int text =
        QFontMetrics(HistoricalButtonStyle::labelFont()).size(Qt::TextShowMnemonic, button.text()).width();
    // The width is the label text, one padding on each side and 2 more: a text 50 wide gives 52
    // plus both paddings.
    QCOMPARE(button.sizeHint().width(), text + 2 * HistoricalButtonStyle::horizontalPadding + 2);
}

void ButtonAppearanceTest::barBackgroundFollowsTheSetting() {
    QWidget bar;
    bar.resize(200, 38);
    AppToolbarBackgroundModifier::apply(&bar, *defaults);
    QImage image = render(bar);
    QVERIFY(image.pixelColor(100, 1) != QColor(228, 228, 228));
    defaults->setString(buttonAppearanceKey, QStringLiteral("Mac OS 10.7"));
    image = render(bar);
    QCOMPARE(image.pixelColor(100, 0).red(), 228);
    // Row 37 is the last of the 38. One step of tolerance allows for a gradient sampled just short
    // of its end colour.
    QVERIFY(qAbs(image.pixelColor(100, 37).red() - 205) <= 1);
}

// The 10.7 gradient is light in a dark palette too: a label on the bar takes dark text while it shows, and
// the palette around the bar again once the setting is back.
void ButtonAppearanceTest::barLabelsStandOutInADarkPalette() {
    // The label sits in the bar and the bar in this window, so without an override both inherit
    // the dark palette from here.
    QWidget window;
    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, Qt::white);
    window.setPalette(dark);
    auto* bar = new QWidget(&window);
    auto* label = new QLabel(QStringLiteral("notes.txt"), bar);
    AppToolbarBackgroundModifier::apply(bar, *defaults);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    defaults->setString(buttonAppearanceKey, QStringLiteral("Mac OS 10.7"));
    QVERIFY(label->palette().color(QPalette::WindowText).lightness() < 64);
    QVERIFY(bar->palette().color(QPalette::Window).lightness() > 192);
    defaults->setString(buttonAppearanceKey, QStringLiteral("macOS Default"));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The exact window colour must return, so the bar has to give up its override instead of
    // swapping it for some default palette.
    QCOMPARE(bar->palette().color(QPalette::Window), QColor(40, 40, 40));
}

QTEST_MAIN(ButtonAppearanceTest)
#include "tst_ButtonAppearance.moc"
