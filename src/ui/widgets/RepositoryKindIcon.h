#pragma once

#include "model/Repository.h"

#include <QWidget>

class QPainter;

namespace tandril {

// The small mark that tells a repository's version-control system: an orange diamond with a white
// branch glyph for Git, a dark disc with "hg" for Mercurial. Drawn from shapes, with fixed colours that
// do not follow the light or dark appearance.
class RepositoryKindIcon : public QWidget {
    Q_OBJECT

public:
    explicit RepositoryKindIcon(RepositoryKind kind, QWidget* parent = nullptr);

    RepositoryKind kind() const { return repositoryKind; }

    // 17 × 17 for Git, 16 × 16 for Mercurial.
    static QSize frameSize(RepositoryKind kind);
    static QString accessibilityLabel(RepositoryKind kind);
    // Paints the mark with its frame's top-left corner at origin; list rows paint it through here.
    static void paint(QPainter& painter, const QPointF& origin, RepositoryKind kind);

    QSize sizeHint() const override { return frameSize(repositoryKind); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RepositoryKind repositoryKind;
};

} // namespace tandril
