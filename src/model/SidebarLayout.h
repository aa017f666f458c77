#pragma once

#include "model/Repository.h"
#include "model/Text.h"

#include <QByteArray>
#include <QJsonValue>
#include <QUuid>

namespace tandril {

struct RepositoryFolder {
    QUuid id;
    QString name;
    QStringList repositoryPaths;

    friend bool operator==(const RepositoryFolder&, const RepositoryFolder&) = default;
};

size_t qHash(const RepositoryFolder& folder, size_t seed = 0) noexcept;

// One top-level sidebar entry: a repository by path or a folder by id.
struct RepositorySidebarItem {
    enum class Case { repository, folder };

    Case kind = Case::repository;
    QString path;
    QUuid folderId;

    static RepositorySidebarItem repository(QString path) { return {Case::repository, std::move(path), {}}; }
    static RepositorySidebarItem folder(QUuid id) { return {Case::folder, {}, id}; }

    bool isRepository() const { return kind == Case::repository; }
    bool isFolder() const { return kind == Case::folder; }
    // "repository:" + path, or "folder:" + the upper-case UUID.
    QString id() const;

    friend bool operator==(const RepositorySidebarItem& a, const RepositorySidebarItem& b) {
        return a.kind == b.kind && (a.isRepository() ? a.path == b.path : a.folderId == b.folderId);
    }
};

size_t qHash(const RepositorySidebarItem& item, size_t seed = 0) noexcept;

struct RepositorySidebarLayout {
    QList<RepositorySidebarItem> topLevelItems;
    QList<RepositoryFolder> folders;

    friend bool operator==(const RepositorySidebarLayout&, const RepositorySidebarLayout&) = default;
};

// Stored forms: compact UTF-8 JSON, members written in their fixed order. Decoding throws DecodingError.
QByteArray encodeRepositories(const QList<Repository>& repositories);
QList<Repository> decodeRepositories(const QByteArray& bytes);
QByteArray encodeSidebarLayout(const RepositorySidebarLayout& layout);
RepositorySidebarLayout decodeSidebarLayout(const QByteArray& bytes);

// Single values, for callers that decode one value from a larger document.
Repository repositoryFromJson(const QJsonValue& value);
RepositoryFolder folderFromJson(const QJsonValue& value);
RepositorySidebarItem sidebarItemFromJson(const QJsonValue& value);

} // namespace tandril
