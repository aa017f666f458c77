#include "ui/platform/AlertDialog.h"

#include "ui/platform/WindowPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tandril {
namespace {

QIcon styleIcon(AlertRequest::Style style) {
    switch (style) {
    case AlertRequest::Style::warning:
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    case AlertRequest::Style::informational:
    case AlertRequest::Style::unset:
        break;
    }
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
}

// Text lays out lines at every break opportunity, and "/" and "-" are ones: a path such as
// "src/docs/green-blue.png" was broken inside its name even where the alert could have been wider. A word
// joiner after each keeps a word whole; a word wider than the alert can be is still broken, anywhere.
constexpr QChar wordJoiner(0x2060);

QString keptWhole(const QString& text) {
    QString joined;
    joined.reserve(text.size() + text.size() / 8);
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        joined.append(character);
        if ((character == QLatin1Char('/') || character == QLatin1Char('-')) && index + 1 < text.size() &&
            !text.at(index + 1).isSpace())
            joined.append(wordJoiner);
    }
    return joined;
}

// The texts as they were given, without the joiners, for the clipboard and for drags.
class AlertText : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override {
        auto* data = new QMimeData;
        data->setText(textCursor().selection().toPlainText().remove(wordJoiner));
        return data;
    }
};

struct TextWidths {
    int widestWord = 0;
    int widestLine = 0;
};

TextWidths measure(const QString& text, const QFont& font) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QFontMetrics metrics(font);
    TextWidths widths;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widths.widestLine = std::max(widths.widestLine, metrics.horizontalAdvance(line));
        for (const QString& word : line.split(spaces, Qt::SkipEmptyParts))
            widths.widestWord = std::max(widths.widestWord, metrics.horizontalAdvance(word));
    }
    return widths;
}

void append(QTextCursor& cursor, const QString& text, const QFont& font, int bottomMargin) {
    QTextBlockFormat block;
    block.setBottomMargin(bottomMargin);
    cursor.setBlockFormat(block);
    QTextCharFormat characters;
    characters.setFont(font);
    cursor.setCharFormat(characters);
    cursor.insertText(keptWhole(text));
}

// A text narrower than this makes too tall an alert; the text field and the pop-up are as wide.
constexpr int minimumTextWidth = 320;
// Lines up to this wide stand on one line, such as a tool's output; longer ones wrap here unless a word
// needs more.
constexpr int comfortableTextWidth = 560;
// Room for the window manager's frame, which is not known before the alert shows.
constexpr QSize frameAllowance{24, 64};
constexpr int messageSpacing = 6;

} // namespace

AlertDialog::AlertDialog(const AlertRequest& request, QWidget* parent)
    : QDialog(parent) {
    // Without the customising hint a window manager is told to offer minimising and maximising too: an
    // alert has a title and a close button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QApplication::applicationDisplayName());

    auto* icon = new QLabel(this);
    icon->setPixmap(styleIcon(request.style).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    texts = new AlertText(this);
    texts->setReadOnly(true);
    texts->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Reached by a click, so that the keyboard starts on the buttons or the text field.
    texts->setFocusPolicy(Qt::ClickFocus);
    texts->setFrameShape(QFrame::NoFrame);
    texts->viewport()->setAutoFillBackground(false);
    // Drawn as the alert's own text on its background, not as a text box.
    QPalette colours = texts->palette();
    colours.setColor(QPalette::Text, colours.color(QPalette::WindowText));
    texts->setPalette(colours);
    texts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    texts->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    texts->document()->setDocumentMargin(0);
    QFont bold = font();
    bold.setBold(true);
    QTextCursor cursor(texts->document());
    const bool informative = !request.informativeText.isEmpty();
    append(cursor, request.messageText, bold, informative ? messageSpacing : 0);
    if (informative) {
        cursor.insertBlock();
        append(cursor, request.informativeText, font(), 0);
    }
    // Read from the start, the message first.
    texts->moveCursor(QTextCursor::Start);
    const TextWidths message = measure(request.messageText, bold);
    const TextWidths details = measure(request.informativeText, font());

    auto* column = new QVBoxLayout;
    column->addWidget(texts);
    switch (request.accessory) {
    case AlertRequest::Accessory::textField:
        field = new QLineEdit(request.text, this);
        field->setFixedSize(minimumTextWidth, 24);
        field->selectAll();
        column->addWidget(field);
        break;
    case AlertRequest::Accessory::popUp:
        popUpButton = new QComboBox(this);
        popUpButton->addItems(request.items);
        popUpButton->setFixedSize(minimumTextWidth, 26);
        column->addWidget(popUpButton);
        break;
    case AlertRequest::Accessory::none:
        break;
    }
    column->addStretch(1);

    auto* buttons = new QDialogButtonBox(this);
    // Added last to first so that the first ends up rightmost, where the default button stands.
    for (qsizetype index = request.buttons.size() - 1; index >= 0; --index) {
        auto* button = new QPushButton(request.buttons.at(index), buttons);
        buttons->addButton(button, QDialogButtonBox::ActionRole);
        button->setAutoDefault(index == 0);
        button->setDefault(index == 0);
        if (index == 0)
            firstButton = button;
        connect(button, &QPushButton::clicked, this, [this, index] { press(index); });
    }

    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(column, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    fitToScreen(std::max(message.widestWord, details.widestWord),
                std::max(message.widestLine, details.widestLine));
    if (field)
        field->setFocus();
    else if (firstButton)
        firstButton->setFocus();
}

void AlertDialog::fitToScreen(int widestWord, int widestLine) {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const int scrollBar = texts->verticalScrollBar()->sizeHint().width();

    // What the alert needs beside and around its texts, measured with texts taller than the icon.
    const QSize probe(minimumTextWidth, 4 * 48);
    texts->setFixedSize(probe);
    const QSize around = layout()->totalSizeHint() - probe;

    const int widest = available.width() - around.width() - scrollBar - frameAllowance.width();
    const int width = std::clamp(std::max(widestWord, std::min(widestLine, comfortableTextWidth)),
                                 std::min(minimumTextWidth, widest), std::max(widest, 1));
    // Measured on a copy: the view lays its own document out again for the size it has at the moment.
    const std::unique_ptr<QTextDocument> measured(texts->document()->clone());
    measured->setDocumentMargin(0);
    measured->setDefaultTextOption(texts->document()->defaultTextOption());
    measured->setTextWidth(width);
    const int needed = int(std::ceil(measured->size().height()));
    const int tallest = std::max(
        3 * texts->fontMetrics().lineSpacing(),
        std::min(available.height() * 2 / 3, available.height() - around.height() - frameAllowance.height()));
    const bool scrolls = needed > tallest;
    texts->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    texts->setFixedSize(width + (scrolls ? scrollBar : 0), scrolls ? tallest : needed);
}

void AlertDialog::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        WindowPlacement::centreOverItsWindow(this);
    QDialog::showEvent(event);
}

void AlertDialog::press(qsizetype button) {
    pressed = button;
    accept();
}

AlertResponse AlertDialog::response() const {
    AlertResponse answer;
    answer.button = pressed;
    if (field)
        answer.text = field->text();
    if (popUpButton)
        answer.selectedItem = std::max(0, popUpButton->currentIndex());
    return answer;
}

} // namespace tandril
