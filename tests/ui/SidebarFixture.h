#pragma once

#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/FakePlatform.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"

#include <QUuid>

#include <memory>

namespace tandril::test {

// A model over scripted dialogs and a fake workspace whose list holds real repositories, named by their
// letter: A, B and C are Git repositories, D a Mercurial one.
struct SidebarFixture {
    SidebarFixture() {
        QList<Repository> list;
        for (const ScratchRepository* repository : {a.get(), b.get(), c.get(), d.get()})
            list.append(repository->repository());
        scripted.defaults().setData(AppModel::defaultsKey, encodeRepositories(list));
    }

    std::unique_ptr<AppModel> makeModel() {
        AppServices services = scripted.services();
        services.workspace = workspace;
        services.bundle = bundle;
        auto model = std::make_unique<AppModel>(services);
        waitUntilIdle(*model);
        return model;
    }

    Repository repository(QChar letter) const {
        const QList<const ScratchRepository*> all{a.get(), b.get(), c.get(), d.get()};
        return all.at(letter.unicode() - 'A')->repository();
    }

    // The sidebar as letters: top-level entries in order, a folder as its name with its contents.
    static QString describe(const AppModel& model, const SidebarFixture& fixture) {
        const auto letter = [&fixture](const QString& path) {
            for (QChar candidate : QStringLiteral("ABCD")) {
                if (fixture.repository(candidate).path == path)
                    return QString(candidate);
            }
            return QStringLiteral("?");
        };
        QStringList parts;
        for (const RepositorySidebarItem& item : model.sidebarItems()) {
            if (item.isRepository()) {
                parts.append(letter(item.path));
                continue;
            }
            for (const RepositoryFolder& folder : model.repositoryFolders()) {
                if (folder.id != item.folderId)
                    continue;
                QStringList inside;
                for (const QString& path : folder.repositoryPaths)
                    inside.append(letter(path));
                parts.append(folder.name + QLatin1Char('(') + inside.join(QLatin1Char(' ')) +
                             QLatin1Char(')'));
            }
        }
        return parts.join(QLatin1Char(' '));
    }

    // Puts B and C into a folder "F" after A: "A F(B C) D".
    static QUuid fileIntoFolder(AppModel& model, const SidebarFixture& fixture) {
        model.createFolder(fixture.repository('B'));
        const QUuid id = *model.selectedSidebarFolderID();
        QList<RepositoryFolder> folders = model.repositoryFolders();
        folders.first().name = QStringLiteral("F");
        AppModelTaskSeam::setRepositoryFolders(model, folders);
        model.moveRepositoryToFolder(fixture.repository('C'), id);
        return id;
    }

    // Sealed before any repository is made.
    bool sealed = (sealEnvironment(), true);
    std::unique_ptr<ScratchRepository> a = std::make_unique<ScratchRepository>(RepositoryKind::git);
    std::unique_ptr<ScratchRepository> b = std::make_unique<ScratchRepository>(RepositoryKind::git);
    std::unique_ptr<ScratchRepository> c = std::make_unique<ScratchRepository>(RepositoryKind::git);
    std::unique_ptr<ScratchRepository> d = std::make_unique<ScratchRepository>(RepositoryKind::mercurial);
    ScriptedServices scripted;
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeBundle> bundle = std::make_shared<FakeBundle>();
};

} // namespace tandril::test
