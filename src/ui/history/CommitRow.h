#pragma once

#include "model/Repository.h"

#include <QDateTime>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>

class QPalette;

namespace tandril {

// One entry of the history list: the summary on up to two lines, the author and the age, and a badge
// for each bookmark or branch at the entry, with a marker on Git branches not yet pushed. The history
// list paints rows through CommitRowDelegate; the rules and the drawing are here.
struct CommitRow {
    static constexpr int horizontalInset = 10;
    static constexpr int verticalPadding = 4;
    static constexpr int spacing = 5;
    static constexpr int maximumTitleLines = 2;

    struct Values {
        Changeset changeset;
        bool isGit = false;
        QSet<QString> branchesNeedingPush;
    };

    // The summary, or "Untitled commit" / "Untitled changeset" when it is empty.
    static QString title(const Changeset& changeset, bool isGit);
    // The age as seen at `now`, never in seconds: under a minute either way counts as one minute.
    static QString relativeDateText(const QDateTime& date, const QDateTime& now);
    static QString badgeSymbol(bool isGit);
    static bool showsNotPushedMarker(const QString& name, bool isGit,
                                     const QSet<QString>& branchesNeedingPush);
    static QString notPushedHelpText();

    // The summary broken into at most two lines for the width, the second cut at its end.
    static QStringList titleLines(const QString& title, int width);
    static int height(const Values& row, int width);
    static void paint(QPainter& painter, const QRect& rect, const Values& row, const QDateTime& now,
                      const QPalette& palette, bool selected);
    // Where each not-pushed marker of the row is drawn.
    static QList<QRect> markerRects(const QRect& rect, const Values& row);
};

// Paints CommitRow rows; the list hands it the moment its last 60-second tick read.
class CommitRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum Role { ValuesRole = Qt::UserRole + 1 };

    CommitRowDelegate(std::function<QDateTime()> now, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    std::function<QDateTime()> now;
};

} // namespace tandril

Q_DECLARE_METATYPE(tandril::CommitRow::Values)
