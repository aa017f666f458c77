/*
 * Asks the user questions for the model and hands each answer back as a plain value, with an empty
 * optional or false for a refusal. The alert questions build a request with alert(), send it
 * through run() and accept only the first button. The path question goes straight to the dialog
 * service with an open panel request instead. List questions turn the chosen index back into a
 * value, so the items shown and the list behind them must keep the same order.
 */
#include "state/AppModel.h"

#include "model/RepositoryKindName.h"

namespace tandril {
namespace {

const QString cancelTitle = QStringLiteral("Cancel");

AlertRequest alert(const QString& title, const QString& message, AlertRequest::Style style,
                   const QString& confirmTitle) {
    AlertRequest request;
    request.messageText = title;
    request.informativeText = message;
    request.style = style;
    // The confirming button has to stay first: the callers below take endedWithFirstButton() as
    // consent.
    request.buttons = {confirmTitle, cancelTitle};
    return request;
}

// Without a dialog service (a model built without the window) every question counts as cancelled.
AlertResponse run(const AppServices& services, const AlertRequest& request) {
    return services.dialogs ? services.dialogs->ask(request) : AlertResponse{};
}

} // namespace

std::optional<QString> AppModel::promptForText(const QString& title, const QString& message,
                                               const QString& initialText, const QString& confirmTitle) {
    AlertRequest request = alert(title, message, AlertRequest::Style::informational, confirmTitle);
    request.accessory = AlertRequest::Accessory::textField;
    request.text = initialText;
    const AlertResponse response = run(platform, request);
    if (!response.endedWithFirstButton())
        return std::nullopt;
    // Surrounding blanks are dropped, so "  dev " comes back as "dev". Text of blanks alone gives
    // the same empty result as Cancel.
    const QString text = response.text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool AppModel::confirmAction(const QString& title, const QString& message, const QString& confirmTitle) {
    return run(platform, alert(title, message, AlertRequest::Style::warning, confirmTitle))
        .endedWithFirstButton();
}

std::optional<RepositoryKind> AppModel::chooseRepositoryKind(const QString& title, const QString& message) {
    const QList<RepositoryKind> kinds = allCases<RepositoryKind>();
    AlertRequest request =
        alert(title, message, AlertRequest::Style::informational, QStringLiteral("Continue"));
    request.accessory = AlertRequest::Accessory::popUp;
    for (RepositoryKind kind : kinds)
        request.items.append(displayName(kind));
    const AlertResponse response = run(platform, request);
    if (!response.endedWithFirstButton())
        return std::nullopt;
    // An index outside the list falls back to the first kind.
    return kinds.value(response.selectedItem, kinds.first());
}

std::optional<QString> AppModel::chooseOnePath(OpenPanelRequest request) {
    if (!platform.dialogs)
        return std::nullopt;
    // The request is taken by value, so this change stays out of the caller's copy.
    request.allowsMultipleSelection = false;
    const std::optional<QList<QUrl>> chosen = platform.dialogs->ask(request);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return chosen->constFirst().toLocalFile();
}

std::optional<Bookmark> AppModel::chooseBranch(const QString& title, const QString& confirmTitle) {
    QList<Bookmark> candidates;
    // The active bookmark is left out. With main (active), dev and docs, the pop-up lists dev and
    // docs, and index 1 means docs; the index therefore belongs to candidates, not to
    // bookmarksValue.
    for (const Bookmark& bookmark : bookmarksValue) {
        if (!bookmark.active)
            candidates.append(bookmark);
    }
    if (candidates.isEmpty()) {
        setPresentedError(
            PresentedError::make(title, QStringLiteral("There are no other branches to choose from.")));
        return std::nullopt;
    }
    AlertRequest request = alert(title,
                                 selectedRepositoryIsGit() ? QStringLiteral("Choose a Git branch.")
                                                           : QStringLiteral("Choose a Mercurial bookmark."),
                                 AlertRequest::Style::unset, confirmTitle);
    request.accessory = AlertRequest::Accessory::popUp;
    for (const Bookmark& candidate : candidates)
        request.items.append(candidate.name);
    const AlertResponse response = run(platform, request);
    if (!response.endedWithFirstButton())
        return std::nullopt;
    // The early return for an empty list is what makes first() valid here, since it is evaluated
    // even when the index is in range.
    return candidates.value(response.selectedItem, candidates.first());
}

} // namespace tandril
