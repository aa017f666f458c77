#include "model/IgnorePatterns.h"

namespace tandril::IgnorePatterns {
namespace {

QString escaped(const QString& name, QStringView special) {
    QString text;
    text.reserve(name.size() + 8);
    for (const QChar character : name) {
        if (special.contains(character))
            text += QLatin1Char('\\');
        text += character;
    }
    return text;
}

// Git reads "\" as an escape in every pattern and drops spaces at the end of a line unless each one is
// escaped; a space is never escaped by the step before, so every space at the end is one Git would drop.
QString gitProtectedEnd(QString text) {
    for (qsizetype end = text.size(); end > 0 && text.at(end - 1) == QLatin1Char(' '); --end)
        text.insert(end - 1, QLatin1Char('\\'));
    return text;
}

// Mercurial strips white space at a line's end, which no "\" protects: the last character of such a
// name goes into a one-character class instead.
QString mercurialProtectedEnd(QString text) {
    if (!text.isEmpty() && QStringView(u" \t\v\f").contains(text.back())) {
        const QChar last = text.back();
        text.chop(1);
        text += QLatin1Char('[') + last + QLatin1Char(']');
    }
    return text;
}

struct Syntax {
    // Characters that mean more than themselves. Mercurial also cuts a line at the first "#" that no "\"
    // escapes (it turns "\#" into "#" before it reads the glob).
    QStringView special;
    // What roots a file or folder at the repository root, and what makes a folder stand for its contents.
    QString rooted;
    QString folderEnd;
    QString (*protectedEnd)(QString);
};

QString line(IgnoreScope scope, const QString& name, const Syntax& syntax) {
    const QString text = escaped(name, syntax.special);
    switch (scope) {
    case IgnoreScope::file:
        return syntax.rooted + syntax.protectedEnd(text);
    case IgnoreScope::folder:
        return syntax.rooted + text + syntax.folderEnd;
    case IgnoreScope::extension:
        break;
    }
    return QLatin1Char('*') + syntax.protectedEnd(text);
}

} // namespace

QString fileName(RepositoryKind kind) {
    return kind == RepositoryKind::git ? QStringLiteral(".gitignore") : QStringLiteral(".hgignore");
}

bool namesAnIgnoreFile(const QString& path) {
    const QString name = path.section(QLatin1Char('/'), -1);
    return name == fileName(RepositoryKind::git) || name == fileName(RepositoryKind::mercurial);
}

QString fromPath(IgnoreScope scope, const QString& name, RepositoryKind kind) {
    static const Syntax git{u"\\*?[", QStringLiteral("/"), QStringLiteral("/"), gitProtectedEnd};
    static const Syntax mercurial{u"\\*?[]{},#", QStringLiteral("rootglob:"), QStringLiteral("/**"),
                                  mercurialProtectedEnd};
    return line(scope, name, kind == RepositoryKind::git ? git : mercurial);
}

} // namespace tandril::IgnorePatterns
