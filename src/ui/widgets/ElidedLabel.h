#pragma once

#include <QWidget>

namespace tandril {

// One line of verbatim text that loses its middle when it does not fit, so that a path keeps its
// beginning and its file name.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QString text() const { return fullText; }
    void setText(const QString& text);
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString fullText;
};

} // namespace tandril
