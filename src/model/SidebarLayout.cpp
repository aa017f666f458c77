/*
 * Turns the repository list and the sidebar layout into JSON bytes and back. Decoding passes the
 * bytes through parse and then through the require helpers, which return a value of the wanted
 * type or leave by way of fail, so a decoder returns a complete result or throws. Encoding joins
 * ready-made JSON fragments from the innermost value outwards. The functions share no state, but
 * decoding a repository without a recorded kind looks at the disk.
 */
#include "model/SidebarLayout.h"

#include "model/Failures.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tandril {
namespace {

// Since this never returns, the callers below can use a value right after its check without an
// else branch.
[[noreturn]] void fail(const QString& message) {
    throw DecodingError(message);
}

QJsonObject requireObject(const QJsonValue& value) {
    // The check has to come first: toObject() answers a value of another type with an empty
    // object, which would pass for real data. The array and string helpers check for the same
    // reason.
    if (!value.isObject())
        fail(QStringLiteral("Expected to decode a dictionary but found another value instead."));
    return value.toObject();
}

QJsonArray requireArray(const QJsonValue& value) {
    if (!value.isArray())
        fail(QStringLiteral("Expected to decode an array but found another value instead."));
    return value.toArray();
}

// Missing and null both throw, with different messages; optionalMember is the variant that accepts
// them.
QJsonValue requireMember(const QJsonObject& object, const QString& key) {
    const auto found = object.constFind(key);
    if (found == object.constEnd())
        fail(QStringLiteral("No value associated with key \"%1\".").arg(key));
    if (found->isNull())
        fail(QStringLiteral("Expected a value for key \"%1\" but found null instead.").arg(key));
    return *found;
}

QString requireString(const QJsonValue& value) {
    if (!value.isString())
        fail(QStringLiteral("Expected to decode a string but found another value instead."));
    return value.toString();
}

// Order and duplicates are kept, an empty array gives an empty list, and a single element that is
// no string fails the whole list.
QStringList requireStrings(const QJsonValue& value) {
    QStringList strings;
    for (const QJsonValue& element : requireArray(value))
        strings.append(requireString(element));
    return strings;
}

QUuid requireUuid(const QJsonValue& value) {
    const QString text = requireString(value);
    const QUuid id = QUuid::fromString(text);
    // QUuid answers the all-zero UUID with the same null value as a failed parse, yet it is a valid UUID.
    const bool isZero = text == QLatin1String("00000000-0000-0000-0000-000000000000");
    // QUuid also reads the form in braces, which is 38 characters long; the length test admits
    // only the bare form of 36.
    if (text.size() != 36 || (id.isNull() && !isZero))
        fail(QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    return id;
}

// An optional member that is null counts as absent.
std::optional<QJsonValue> optionalMember(const QJsonObject& object, const QString& key) {
    const auto found = object.constFind(key);
    if (found == object.constEnd() || found->isNull())
        return std::nullopt;
    // Only the presence is settled here. A member of the wrong type is still returned, and the
    // caller's require helper then throws.
    return *found;
}

QJsonValue parse(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("The given data was not valid JSON. ") + error.errorString());
    // The top level becomes a plain value so that the require helpers can check it like a nested
    // one. Empty input is a parse error and never gets here.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// QJsonObject sorts its keys, but the stored forms fix their member order, so objects are written by hand.
QByteArray jsonString(const QString& text) {
    // A QJsonDocument holds an array or an object, not a bare string, so the text is escaped
    // inside a one-element array and the brackets are cut off: for a, the 5 bytes ["a"] become the
    // 3 bytes "a".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray jsonStrings(const QStringList& strings) {
    return QJsonDocument(QJsonArray::fromStringList(strings)).toJson(QJsonDocument::Compact);
}

// Neither argument is escaped here: the name must be plain text and the value already encoded
// JSON.
QByteArray member(const char* name, const QByteArray& value) {
    return QByteArray("\"") + name + "\":" + value;
}

QByteArray object(std::initializer_list<QByteArray> members) {
    return '{' + QList<QByteArray>(members).join(',') + '}';
}

QByteArray array(const QList<QByteArray>& elements) {
    return '[' + elements.join(',') + ']';
}

QByteArray encodeFolder(const RepositoryFolder& folder) {
    return object({member("id", jsonString(uuidText(folder.id))), member("name", jsonString(folder.name)),
                   member("repositoryPaths", jsonStrings(folder.repositoryPaths))});
}

// Gives {"repository":{"_0":"/a"}} for the path /a, the shape that sidebarItemFromJson reads.
QByteArray encodeItem(const RepositorySidebarItem& item) {
    if (item.isRepository())
        return object({member("repository", object({member("_0", jsonString(item.path))}))});
    return object({member("folder", object({member("_0", jsonString(uuidText(item.folderId)))}))});
}

} // namespace

size_t qHash(const RepositoryFolder& folder, size_t seed) noexcept {
    return qHashMulti(seed, folder.id, folder.name, folder.repositoryPaths);
}

// Hashes just the kind and the field that operator== compares for it. Including the other field
// could give equal items different hashes.
size_t qHash(const RepositorySidebarItem& item, size_t seed) noexcept {
    return item.isRepository() ? qHashMulti(seed, 0, item.path) : qHashMulti(seed, 1, item.folderId);
}

QString RepositorySidebarItem::id() const {
    return isRepository() ? QStringLiteral("repository:") + path
                          : QStringLiteral("folder:") + uuidText(folderId);
}

Repository repositoryFromJson(const QJsonValue& value) {
    const QJsonObject object = requireObject(value);
    Repository repository;
    repository.path = requireString(requireMember(object, QStringLiteral("path")));
    // A null kind is decided by the disk too, at the time of decoding. A path that no longer
    // exists then counts as Mercurial.
    if (const auto kind = optionalMember(object, QStringLiteral("kind"))) {
        const auto parsed = fromRawValue<RepositoryKind>(requireString(*kind));
        // An unknown kind throws rather than falling back to the look at the disk.
        if (!parsed)
            fail(QStringLiteral("Cannot initialize RepositoryKind from invalid String value %1")
                     .arg(kind->toString()));
        repository.kind = *parsed;
    } else {
        // Lists stored before the kind was recorded: a ".git" entry marks a Git working copy.
        repository.kind = QFileInfo::exists(QDir(repository.path).filePath(QStringLiteral(".git")))
                              ? RepositoryKind::git
                              : RepositoryKind::mercurial;
    }
    return repository;
}

RepositoryFolder folderFromJson(const QJsonValue& value) {
    const QJsonObject object = requireObject(value);
    RepositoryFolder folder;
    folder.id = requireUuid(requireMember(object, QStringLiteral("id")));
    folder.name = requireString(requireMember(object, QStringLiteral("name")));
    folder.repositoryPaths = requireStrings(requireMember(object, QStringLiteral("repositoryPaths")));
    return folder;
}

RepositorySidebarItem sidebarItemFromJson(const QJsonValue& value) {
    const QJsonObject object = requireObject(value);
    const bool repository = object.contains(QStringLiteral("repository"));
    const bool folder = object.contains(QStringLiteral("folder"));
    // Equal flags mean both keys or neither. A key holding null counts as present here and fails
    // in requireMember; other keys are ignored.
    if (repository == folder)
        fail(QStringLiteral("Invalid number of keys found, expected one."));
    if (repository) {
        const QJsonObject payload = requireObject(requireMember(object, QStringLiteral("repository")));
        return RepositorySidebarItem::repository(requireString(requireMember(payload, QStringLiteral("_0"))));
    }
    const QJsonObject payload = requireObject(requireMember(object, QStringLiteral("folder")));
    return RepositorySidebarItem::folder(requireUuid(requireMember(payload, QStringLiteral("_0"))));
}

QByteArray encodeRepositories(const QList<Repository>& repositories) {
    QList<QByteArray> elements;
    for (const Repository& repository : repositories) {
        elements.append(object({member("path", jsonString(repository.path)),
                                member("kind", jsonString(rawValue(repository.kind)))}));
    }
    return array(elements);
}

QList<Repository> decodeRepositories(const QByteArray& bytes) {
    QList<Repository> repositories;
    for (const QJsonValue& element : requireArray(parse(bytes)))
        repositories.append(repositoryFromJson(element));
    return repositories;
}

// An empty item list is still written as [], which keeps decodeSidebarLayout from taking the bytes
// for the older form.
QByteArray encodeSidebarLayout(const RepositorySidebarLayout& layout) {
    QList<QByteArray> items;
    for (const RepositorySidebarItem& item : layout.topLevelItems)
        items.append(encodeItem(item));
    QList<QByteArray> folders;
    for (const RepositoryFolder& folder : layout.folders)
        folders.append(encodeFolder(folder));
    return object({member("topLevelItems", array(items)), member("folders", array(folders))});
}

RepositorySidebarLayout decodeSidebarLayout(const QByteArray& bytes) {
    const QJsonObject object = requireObject(parse(bytes));
    RepositorySidebarLayout layout;
    // Folders are read first because the older form builds its items from them.
    if (const auto folders = optionalMember(object, QStringLiteral("folders"))) {
        for (const QJsonValue& element : requireArray(*folders))
            layout.folders.append(folderFromJson(element));
    }
    // The presence of this member, even as an empty array, marks the current form, and
    // ungroupedPaths is then ignored. Items and folders are not checked against each other.
    if (const auto items = optionalMember(object, QStringLiteral("topLevelItems"))) {
        for (const QJsonValue& element : requireArray(*items))
            layout.topLevelItems.append(sidebarItemFromJson(element));
        return layout;
    }
    // The older form kept folders first and the ungrouped repositories after them.
    for (const RepositoryFolder& folder : layout.folders)
        layout.topLevelItems.append(RepositorySidebarItem::folder(folder.id));
    // With one folder F and the ungrouped paths /a and /b, the items become F, /a, /b.
    if (const auto ungrouped = optionalMember(object, QStringLiteral("ungroupedPaths"))) {
        for (const QString& path : requireStrings(*ungrouped))
            layout.topLevelItems.append(RepositorySidebarItem::repository(path));
    }
    return layout;
}

} // namespace tandril
