/*
 * Stands in for the desktop without touching a real one: answers come from fields the test sets
 * beforehand, and what was asked is kept in public lists for it to check afterwards. The
 * pasteboards keep real contents through MemoryPasteboard and add only a count of clears and a
 * switch that refuses writes.
 */
#include "FakePlatform.h"

namespace tandril::test {

std::optional<QUrl> FakeWorkspace::applicationURL(const QString& bundleIdentifier) {
    lookedUp.append(bundleIdentifier);
    // The current look-up is already in the list here. With a limit of 1, the first look-up (size
    // 1) still finds its application, and the second (size 2) empties the table first.
    if (lookupsBeforeUninstall && lookedUp.size() > *lookupsBeforeUninstall)
        installed.clear();
    const auto found = installed.constFind(bundleIdentifier);
    if (found == installed.constEnd())
        return std::nullopt;
    return *found;
}

void FakeWorkspace::openURLs(const QList<QUrl>& urls, const QUrl& applicationURL, OpenCompletion completion) {
    opened.append({urls, applicationURL});
    // Runs before openURLs returns, so a caller must be ready for its completion within the call.
    if (completion)
        completion(openError);
}

bool FakeWorkspace::openURL(const QUrl& url) {
    openedWithDefault.append(url);
    return openSucceeds;
}

bool FakeWorkspace::revealFiles(const QList<QUrl>& urls) {
    revealed.append(urls);
    return revealSucceeds;
}

QList<RunningApplication> FakeWorkspace::runningApplications(const QString& bundleIdentifier) {
    QList<RunningApplication> matching;
    for (const RunningApplication& application : running) {
        if (application.bundleIdentifier == bundleIdentifier)
            matching.append(application);
    }
    return matching;
}

bool FakeWorkspace::activate(const RunningApplication& application) {
    activated.append(application);
    return true;
}

std::optional<BundleInfo> FakeBundle::open(const QString& path) const {
    const auto found = bundles.constFind(path);
    if (found == bundles.constEnd())
        return std::nullopt;
    return *found;
}

void FakePasteboard::clearContents() {
    ++clearCount;
    MemoryPasteboard::clearContents();
}

bool FakePasteboard::writeString(const QString& text) {
    // A refused write never reaches the base class, so the contents stay as they were.
    return !refusesWrites && MemoryPasteboard::writeString(text);
}

bool FakePasteboard::writeURLs(const QList<QUrl>& urls) {
    return !refusesWrites && MemoryPasteboard::writeURLs(urls);
}

Pasteboard& FakePasteboards::named(const QString& name) {
    auto& pasteboard = namedPasteboards[name];
    // The [] operator inserts a null pointer for a new name. The refusal flag is copied only on
    // this first use, so set namedRefuseWrites before the name is asked for.
    if (!pasteboard) {
        pasteboard = std::make_shared<FakePasteboard>();
        pasteboard->refusesWrites = namedRefuseWrites;
    }
    return *pasteboard;
}

bool FakeServices::perform(const QString& serviceName, Pasteboard& pasteboard) {
    performed.append({serviceName, pasteboard.urls()});
    return succeeds;
}

AppleScript::Result FakeAppleScript::run(const QString& source) {
    sources.append(source);
    return result;
}

} // namespace tandril::test
