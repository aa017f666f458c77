#pragma once

#include "state/AppModel.h"
#include "state/AppServices.h"

#include <QTemporaryDir>

#include <memory>

namespace tandril::test {

// Services for a model under test: a user defaults store over an INI file in a temporary folder.
class SealedServices {
public:
    SealedServices();

    QString defaultsFile() const;
    // A fresh store over the same file, as the next launch would see it.
    std::shared_ptr<UserDefaults> reopenDefaults() const;
    const AppServices& services() const { return value; }
    UserDefaults& defaults() const { return *value.defaults; }

private:
    QTemporaryDir folder;
    AppServices value;
};

// Writes a script that stands in for a tool: it waits until the gate file exists, then runs the real
// tool with its arguments. Tests point GIT or HG at it to hold a command back.
class GatedTool {
public:
    explicit GatedTool(const QString& realToolName);

    QString executable() const;
    void open() const;
    void close() const;

private:
    QTemporaryDir folder;
};

} // namespace tandril::test
