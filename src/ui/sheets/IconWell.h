#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace tandril {

// The square that shows a repository's icon, or a picture-with-plus symbol while there is none, inside a
// rounded tint with a dashed inner border. Local files dropped anywhere on it are handed to onDrop,
// whose answer decides whether the drop is taken; it shows no highlight while a drag hovers.
class IconWell : public QWidget {
    Q_OBJECT

public:
    static constexpr int wellSize = 88;
    static constexpr int imageInset = 6;
    static constexpr int symbolSize = 28;

    explicit IconWell(QWidget* parent = nullptr);

    const std::optional<QImage>& image() const { return shown; }
    void setImage(std::optional<QImage> image);

    std::function<bool(const QList<QUrl>& urls)> onDrop;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::optional<QImage> shown;
};

} // namespace tandril
