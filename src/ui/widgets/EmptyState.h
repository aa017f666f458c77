#pragma once

#include <QWidget>

class QLabel;

namespace tandril {

// The centred placeholder a pane shows when it has nothing to list or show.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    EmptyState(const QString& title, const QString& systemImage, const QString& detail,
               QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    QString systemImage() const { return symbol; }
    QString detail() const;
    void setDetail(const QString& detail);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateSymbol();

    QString symbol;
    QLabel* symbolLabel;
    QLabel* titleLabel;
    QLabel* detailLabel;
};

} // namespace tandril
