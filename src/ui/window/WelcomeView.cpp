#include "ui/window/WelcomeView.h"

#include "state/AppModel.h"
#include "ui/style/AppButtonAppearance.h"
#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tandril {
namespace {

constexpr int symbolSize = 64;
constexpr int descriptionMaximumWidth = 520;

// Three points joined into a triangle by dotted paths, drawn in light strokes in the accent colour.
class ConnectedPointsSymbol : public QWidget {
public:
    ConnectedPointsSymbol() { setFixedSize(symbolSize, symbolSize); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = palette().color(QPalette::Highlight);
        const QPointF top(32, 12);
        const QPointF left(12, 50);
        const QPointF right(52, 50);
        QPen dotted(tint, 2.2, Qt::CustomDashLine, Qt::RoundCap);
        dotted.setDashPattern({0.01, 2.6});
        painter.setPen(dotted);
        painter.drawLine(top, left);
        painter.drawLine(left, right);
        painter.drawLine(right, top);
        painter.setPen(QPen(tint, 2));
        painter.setBrush(palette().color(QPalette::Window));
        for (const QPointF point : {top, left, right})
            painter.drawEllipse(point, 6, 6);
    }
};

} // namespace

WelcomeView::WelcomeView(AppModel& model, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , addLocal(new QPushButton(tr("Add Local Repository…")))
    , create(new QPushButton(tr("Create Repository…")))
    , clone(new QPushButton(tr("Clone Repository…")))
    , description(new QLabel(tr("Manage repositories, review changes, and work with Mercurial or Git without "
                                "leaving your desktop."))) {
    auto* title = new QLabel(tr("Welcome to Tandril"));
    title->setFont(TextStyles::system(26, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);

    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    description->setMaximumWidth(descriptionMaximumWidth);
    QPalette secondary = description->palette();
    secondary.setColor(QPalette::WindowText, SystemColors::secondaryLabel(secondary));
    description->setPalette(secondary);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(title, 0, Qt::AlignHCenter);
    // Wrapped text needs its width from the layout, not from an alignment: it takes up to 520 points
    // and the stretches around it keep it centred.
    description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->addStretch(1);
    descriptionRow->addWidget(description, 1000);
    descriptionRow->addStretch(1);
    texts->addLayout(descriptionRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    for (QPushButton* button : {addLocal, create, clone}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    AppButtonAppearanceModifier::apply(addLocal, AppButtonProminence::secondary, defaults);
    AppButtonAppearanceModifier::apply(create, AppButtonProminence::secondary, defaults);
    AppButtonAppearanceModifier::apply(clone, AppButtonProminence::primary, defaults);
    connect(addLocal, &QPushButton::clicked, &model, [&model] { model.addLocalRepository(); });
    connect(create, &QPushButton::clicked, &model, [&model] { model.createRepository(); });
    connect(clone, &QPushButton::clicked, &model, [&model] { model.setShowCloneSheet(true); });

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(50, 50, 50, 50);
    stack->setSpacing(22);
    stack->addStretch();
    stack->addWidget(new ConnectedPointsSymbol, 0, Qt::AlignHCenter);
    stack->addLayout(texts);
    stack->addLayout(buttons);
    stack->setAlignment(buttons, Qt::AlignHCenter);
    stack->addStretch();
}

} // namespace tandril
