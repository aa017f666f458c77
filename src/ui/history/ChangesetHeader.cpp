/*
 * Shows one changeset as a heading, a description and a grid of four facts. The constructor builds
 * the widgets once and ends with setChangeset, which can be called again to refill them. Both rely
 * on the same row order of author, date, identifier and branch, held in factLabels and factValues.
 * Colours are kept apart from the texts, in updateColors, which runs at construction and on each
 * palette change.
 */
#include "ui/history/ChangesetHeader.h"

#include "ui/style/Symbols.h"
#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"

#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace tandril {
namespace {

constexpr qsizetype shortNodeLength = 12;

QLabel* verbatimLabel(const QFont& font) {
    auto* label = new QLabel;
    // Without this, QLabel guesses the format and would render a commit message containing HTML
    // tags as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

} // namespace

ChangesetHeader::ChangesetHeader(const Changeset& changeset, bool isGit, QWidget* parent)
    : QWidget(parent)
    , heading(verbatimLabel(TextStyles::title3(QFont::DemiBold)))
    , description(verbatimLabel(font()))
    , grid(new QGridLayout)
    , identifier(verbatimLabel(TextStyles::monospaced(TextStyles::caption().pixelSize())))
    , copy(new QToolButton) {
    heading->setWordWrap(true);
    description->setWordWrap(true);
    description->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    description->setCursor(Qt::IBeamCursor);

    copy->setAutoRaise(true);
    copy->setToolTip(tr("Copy full hash"));
    copy->setAccessibleName(tr("Copy hash"));
    copy->setIconSize(QSize(12, 12));
    connect(copy, &QToolButton::clicked, this, &ChangesetHeader::copyIdentifier);
    auto* identifierCell = new QWidget;
    auto* identifierLayout = new QHBoxLayout(identifierCell);
    identifierLayout->setContentsMargins(0, 0, 0, 0);
    identifierLayout->setSpacing(6);
    identifierLayout->addWidget(identifier);
    identifierLayout->addWidget(copy);
    identifierLayout->addStretch();

    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int row = 0; row < 4; ++row) {
        QLabel* label = verbatimLabel(TextStyles::caption());
        factLabels.append(label);
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        // The identifier shares its cell with the copy button, so the ready-made cell goes into
        // the grid. The label alone goes into factValues, which lets setChangeset and facts treat
        // all four rows alike.
        if (row == 2) {
            grid->addWidget(identifierCell, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
            factValues.append(identifier);
            continue;
        }
        QLabel* value = verbatimLabel(TextStyles::caption());
        factValues.append(value);
        grid->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    }
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(heading);
    layout->addWidget(description);
    layout->addLayout(grid);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // Needs factLabels to be filled, since it colours those labels.
    updateColors();
    // Must follow the layout calls, which make the labels children of this widget:
    // setVisible(true) on a label without a parent would open it as a separate window.
    setChangeset(changeset, isGit);
}

void ChangesetHeader::setChangeset(const Changeset& changeset, bool isGit) {
    // Kept whole because the grid shows a shortened node, while copyIdentifier needs the full one.
    shown = changeset;
    git = isGit;
    heading->setText(changeset.summary);
    description->setText(changeset.description);
    // Hidden when it would repeat the heading. The comparison is exact, so a difference in
    // whitespace is enough to show it.
    description->setVisible(changeset.description != changeset.summary);
    const QStringList labels{tr("Author"), tr("Date"), isGit ? tr("Commit") : tr("Changeset"), tr("Branch")};
    const QStringList values{changeset.author, dateText(changeset.date), shortIdentifier(changeset, isGit),
                             changeset.branch};
    for (int row = 0; row < 4; ++row) {
        factLabels[row]->setText(labels[row]);
        factValues[row]->setText(values[row]);
    }
}

QString ChangesetHeader::shortIdentifier(const Changeset& changeset, bool isGit) {
    // With revision 42 and node 0123456789abcdef the result is 42:0123456789ab, or 0123456789ab
    // for Git. A node shorter than 12 characters is used in full.
    const QString node = changeset.node.left(shortNodeLength);
    return isGit ? node : QString::number(changeset.revision) + QLatin1Char(':') + node;
}

QString ChangesetHeader::dateText(const QDateTime& date, const QLocale& locale) {
    // The locale's long date without the weekday, and its time with seconds but without the zone.
    QString dateFormat = locale.dateFormat(QLocale::LongFormat);
    // Drops the full weekday name with the comma or dot and the spaces after it: "dddd, MMMM d,
    // yyyy" becomes "MMMM d, yyyy". The single d of the day stays.
    dateFormat.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Drops the zone with the spaces before it and any parentheses around it, so "h:mm:ss AP t"
    // becomes "h:mm:ss AP" and "HH:mm:ss (t)" becomes "HH:mm:ss".
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?")));
    // Converted once, so the date and the time come from the same local moment even when the
    // conversion crosses midnight.
    const QDateTime local = date.toLocalTime();
    return tr("%1 at %2")
        .arg(locale.toString(local.date(), dateFormat.trimmed()),
             locale.toString(local.time(), timeFormat.trimmed()));
}

void ChangesetHeader::copyIdentifier() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(shown.node);
}

QList<std::pair<QString, QString>> ChangesetHeader::facts() const {
    QList<std::pair<QString, QString>> rows;
    for (int row = 0; row < 4; ++row)
        rows.append({factLabels[row]->text(), factValues[row]->text()});
    return rows;
}

void ChangesetHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // updateColors sets palettes on the child labels and not on this widget, so it doesn't trigger
    // this event again.
    if (event->type() == QEvent::PaletteChange)
        updateColors();
}

void ChangesetHeader::updateColors() {
    const QColor secondary = SystemColors::secondaryLabel(palette());
    // A WindowText colour set on a label overrides the inherited one, so the labels would keep the
    // old colour after a palette change if this were not repeated.
    for (QLabel* label : factLabels) {
        QPalette labelPalette = label->palette();
        labelPalette.setColor(QPalette::WindowText, secondary);
        label->setPalette(labelPalette);
    }
    copy->setIcon(Symbols::icon(QStringLiteral("doc.on.doc"), SystemColors::primaryLabel(palette())));
}

} // namespace tandril
