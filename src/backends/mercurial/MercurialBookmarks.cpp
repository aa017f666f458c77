/*
 * Lists a repository's bookmarks by running two hg commands and joining their results on the
 * changeset node. loadBookmarks parses the JSON listing first, then fetches a node-to-date map
 * once and hands it to parseBookmark for each object. The listing decides which bookmarks appear
 * and in what order; the map only adds dates. No state is kept between calls.
 */
#include "backends/mercurial/MercurialBookmarks.h"

#include "backends/mercurial/MercurialListing.h"
#include "backends/mercurial/MercurialRunner.h"
#include "model/Text.h"

namespace tandril::MercurialBackend {

QList<Bookmark> loadBookmarks(const QString& path) {
    const CommandOutput output = read({QStringLiteral("bookmarks"), QStringLiteral("-Tjson")}, path, {0, 1});
    // Empty output is no JSON array, so it returns before the parser sees it, and the date lookup
    // is not run either.
    if (output.stdout.isEmpty())
        return {};
    const QList<QJsonObject> objects =
        listing::jsonObjects(output.stdout, QStringLiteral("bookmarks are not a JSON array"));
    const QMap<QString, QDateTime> dates = bookmarkDates(path);
    QList<Bookmark> bookmarks;
    for (const QJsonObject& object : objects) {
        // An object without a name or node is left out and the others are kept.
        if (std::optional<Bookmark> bookmark = parseBookmark(object, dates))
            bookmarks.append(std::move(*bookmark));
    }
    return bookmarks;
}

// One object of "hg bookmarks -Tjson":
//    {
//     "active": true,
//     "bookmark": "feature",
//     "node": "a09e8603bbba357ea55edb631207efd2fdb77f51",
//     "rev": 1
//    }
std::optional<Bookmark> parseBookmark(const QJsonObject& object, const QMap<QString, QDateTime>& dates) {
    const std::optional<QString> name = listing::jsonString(object, "bookmark");
    const std::optional<QString> node = listing::jsonString(object, "node");
    if (!name || !node)
        return std::nullopt;
    Bookmark bookmark;
    bookmark.name = *name;
    bookmark.revision = listing::jsonInteger(object, "rev").value_or(0);
    bookmark.node = *node;
    bookmark.active = listing::jsonBool(object, "active").value_or(false);
    // Bookmarks on the same changeset find the same entry; a node missing from the map leaves the
    // date as Bookmark initialises it.
    if (const auto date = dates.constFind(*node); date != dates.cend())
        bookmark.date = *date;
    bookmark.needsPush = false;
    return bookmark;
}

QMap<QString, QDateTime> bookmarkDates(const QString& path) {
    try {
        const CommandOutput output =
            read({QStringLiteral("log"), QStringLiteral("-r"), QStringLiteral("bookmark()"),
                  QStringLiteral("-T"), QStringLiteral("{node}\t{date|hgdate}\n")},
                 path, {0, 1});
        return parseBookmarkDates(output.stdout);
    } catch (const TimeLimitFailure&) {
        // Not a lookup that failed: the refresh itself cannot finish.
        throw;
    } catch (const Failure&) {
        return {};
    }
}

// hg log -r "bookmark()" -T "{node}\t{date|hgdate}\n": the node, a tab, the seconds and hg's offset from
// UTC.
//   a09e8603bbba357ea55edb631207efd2fdb77f51\t1767326645 -3600
QMap<QString, QDateTime> parseBookmarkDates(const QByteArray& data) {
    // The views below point into this string, so it must outlive the loop.
    const QString text = utf8OrEmpty(data);
    QMap<QString, QDateTime> dates;
    for (const QStringView line : listing::lines(text)) {
        const QList<QStringView> pieces = listing::splitOnce(line, QLatin1Char('\t'));
        if (pieces.size() != 2)
            continue;
        // "1767326645 -3600" splits into two fields and only the first is used: the seconds
        // already fix the moment, whatever the offset.
        const QList<QStringView> fields = listing::splitAll(pieces[1], QLatin1Char(' '));
        if (fields.isEmpty())
            continue;
        const std::optional<double> seconds = parseDecimalNumber(fields.front());
        const std::optional<QDateTime> date = seconds ? listing::dateFromSeconds(*seconds) : std::nullopt;
        if (date)
            dates.insert(pieces[0].toString(), *date);
    }
    return dates;
}

} // namespace tandril::MercurialBackend
