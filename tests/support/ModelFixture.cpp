#include "support/ModelFixture.h"

#include "support/ScratchRepository.h"

#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

namespace tandril::test {

SealedServices::SealedServices() {
    sealEnvironment();
    value.defaults = std::make_shared<UserDefaults>(defaultsFile());
}

QString SealedServices::defaultsFile() const {
    return folder.filePath(QStringLiteral("defaults.ini"));
}

std::shared_ptr<UserDefaults> SealedServices::reopenDefaults() const {
    return std::make_shared<UserDefaults>(defaultsFile());
}

GatedTool::GatedTool(const QString& realToolName) {
    sealEnvironment();
    const QString real = QStandardPaths::findExecutable(realToolName);
    if (real.isEmpty())
        throw std::runtime_error("no " + realToolName.toStdString() + " on the search path");
    QFile script(executable());
    if (!script.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the gated tool");
    const QByteArray gate = folder.filePath(QStringLiteral("gate")).toUtf8();
    script.write("#!/bin/sh\nwhile [ ! -e '" + gate + "' ]; do sleep 0.01; done\nexec '" + real.toUtf8() +
                 "' \"$@\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString GatedTool::executable() const {
    return folder.filePath(QStringLiteral("tool"));
}

void GatedTool::open() const {
    QFile gate(folder.filePath(QStringLiteral("gate")));
    if (!gate.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot open the gate");
}

void GatedTool::close() const {
    QFile::remove(folder.filePath(QStringLiteral("gate")));
}

} // namespace tandril::test
