#include "backends/mercurial/MercurialHistory.h"

#include "backends/mercurial/MercurialListing.h"
#include "backends/mercurial/MercurialRunner.h"

namespace tandril::MercurialBackend {
namespace {

// The first non-empty line; only a whole "\n" ends a line, so a "\r\n" stays inside it.
QString summaryOf(const QString& description) {
    const QList<QStringView> pieces = listing::splitOnce(description, QLatin1Char('\n'));
    return pieces.isEmpty() ? QString() : pieces.front().toString();
}

} // namespace

QList<Changeset> loadHistory(const QString& path, int limit) {
    const CommandOutput output =
        read({QStringLiteral("log"), QStringLiteral("-l"), QString::number(limit), QStringLiteral("-Tjson")},
             path);
    if (output.stdout.isEmpty())
        return {};
    QList<Changeset> history;
    for (const QJsonObject& object :
         listing::jsonObjects(output.stdout, QStringLiteral("history is not a JSON array"))) {
        if (std::optional<Changeset> changeset = parseChangeset(object))
            history.append(std::move(*changeset));
    }
    return history;
}

// One object of "hg log -Tjson", the keys read here ("files" comes only with --verbose):
//    {
//     "bookmarks": ["feature"],
//     "branch": "default",
//     "date": [1767326645, -3600],
//     "desc": "Change a.txt\n\nWith a body.",
//     "node": "a09e8603bbba357ea55edb631207efd2fdb77f51",
//     "rev": 1,
//     "tags": ["tip"],
//     "user": "Ann Example <ann@example.com>"
//    }
std::optional<Changeset> parseChangeset(const QJsonObject& object) {
    const std::optional<QString> node = listing::jsonString(object, "node");
    if (!node)
        return std::nullopt;
    Changeset changeset;
    changeset.node = *node;
    changeset.description = listing::jsonString(object, "desc").value_or(QString());
    changeset.summary = summaryOf(changeset.description);
    changeset.date = listing::jsonDate(object, "date").value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    changeset.revision = listing::jsonInteger(object, "rev").value_or(0);
    changeset.author = listing::jsonString(object, "user").value_or(QStringLiteral("Unknown"));
    changeset.branch = listing::jsonString(object, "branch").value_or(QStringLiteral("default"));
    changeset.bookmarks = listing::jsonStrings(object, "bookmarks").value_or(QStringList());
    changeset.tags = listing::jsonStrings(object, "tags").value_or(QStringList());
    changeset.files = listing::jsonStrings(object, "files").value_or(QStringList());
    return changeset;
}

} // namespace tandril::MercurialBackend
