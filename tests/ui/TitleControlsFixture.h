#pragma once

#include "state/AppModel.h"
#include "support/ModelFixture.h"
#include "ui/toolbar/ToolbarTitleControls.h"

#include <QHBoxLayout>
#include <QWidget>

namespace tandril {

// The title controls of a Git repository on "main" at the left of a window of their own, over a model of
// the sealed services; shown by the test.
struct TitleControlsFixture {
    test::SealedServices services;
    AppModel model{services.services()};
    QWidget window;
    ToolbarTitleControls* controls =
        new ToolbarTitleControls(model,
                                 {Repository{QStringLiteral("/tmp/tandril"), RepositoryKind::git},
                                  {},
                                  {},
                                  {},
                                  QStringLiteral("main"),
                                  QStringLiteral("main")},
                                 {});

    TitleControlsFixture() {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(controls);
        layout->addStretch();
    }
};

} // namespace tandril
