#include "ui/platform/AlertDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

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

// A label wraps at spaces and also after "/" and "-", so a narrow alert broke a path such as
// "docs/green.png" inside a name. Each text is at least as wide as its longest run without spaces, within
// bounds that keep the alert on a screen.
constexpr int minimumTextWidth = 320;
constexpr int maximumTextWidth = 640;

void keepWordsWhole(QLabel* label) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& word : label->text().split(spaces, Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    label->setMinimumWidth(std::clamp(widest, minimumTextWidth, maximumTextWidth));
}

} // namespace

AlertDialog::AlertDialog(const AlertRequest& request, QWidget* parent)
    : QDialog(parent) {
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QApplication::applicationDisplayName());

    auto* icon = new QLabel(this);
    icon->setPixmap(styleIcon(request.style).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto* message = new QLabel(request.messageText, this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    keepWordsWhole(message);

    auto* texts = new QVBoxLayout;
    texts->addWidget(message);
    if (!request.informativeText.isEmpty()) {
        auto* informative = new QLabel(request.informativeText, this);
        informative->setWordWrap(true);
        informative->setTextFormat(Qt::PlainText);
        keepWordsWhole(informative);
        texts->addWidget(informative);
    }
    switch (request.accessory) {
    case AlertRequest::Accessory::textField:
        field = new QLineEdit(request.text, this);
        field->setFixedSize(320, 24);
        field->selectAll();
        texts->addWidget(field);
        break;
    case AlertRequest::Accessory::popUp:
        popUpButton = new QComboBox(this);
        popUpButton->addItems(request.items);
        popUpButton->setFixedSize(320, 26);
        texts->addWidget(popUpButton);
        break;
    case AlertRequest::Accessory::none:
        break;
    }

    auto* buttons = new QDialogButtonBox(this);
    // Added last to first so that the first ends up rightmost, where the default button stands.
    for (qsizetype index = request.buttons.size() - 1; index >= 0; --index) {
        auto* button = new QPushButton(request.buttons.at(index), buttons);
        buttons->addButton(button, QDialogButtonBox::ActionRole);
        button->setAutoDefault(index == 0);
        button->setDefault(index == 0);
        connect(button, &QPushButton::clicked, this, [this, index] { press(index); });
    }

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    if (field)
        field->setFocus();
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
