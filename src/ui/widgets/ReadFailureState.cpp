/*
 * Words the notice for a failed read; show() takes both texts from static functions that need no
 * widget.
 */
#include "ui/widgets/ReadFailureState.h"

namespace tandril {

ReadFailureState::ReadFailureState(QWidget* parent)
    : EmptyState(QString(), QStringLiteral("exclamationmark.triangle"), QString(), parent) {
    setObjectName(QStringLiteral("readFailure"));
}

void ReadFailureState::show(const ReadFailure& failure) {
    setTitle(titleFor(failure));
    setDetail(detailFor(failure));
}

QString ReadFailureState::titleFor(const ReadFailure& failure) {
    return failure.folderMissing ? tr("Repository Folder Not Found") : tr("Working Copy Could Not Be Read");
}

QString ReadFailureState::detailFor(const ReadFailure& failure) {
    QString remedy;
    // A missing folder outranks a timeout: with both flags set, the folder's remedy is given.
    if (failure.folderMissing)
        remedy = tr("Put the folder back and press Ctrl+R to try again, or remove the repository from the "
                    "sidebar.");
    else if (failure.timedOut)
        remedy = tr("It is not read again by itself: press Ctrl+R to try again.");
    else
        remedy = tr("Press Ctrl+R to try again.");
    // Trimmed first, so a message ending in a newline still leaves just one blank line before the
    // remedy.
    return failure.message.trimmed() + QStringLiteral("\n\n") + remedy;
}

} // namespace tandril
