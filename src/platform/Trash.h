#pragma once

#include <QString>

namespace tandril {

// The desktop's Trash. Used from background work, so implementations are safe on any thread.
class Trash {
public:
    virtual ~Trash();
    // Moves the file or folder at path to the Trash; throws PlatformError with the reason when it cannot.
    virtual void moveToTrash(const QString& path) = 0;
};

// The freedesktop Trash of the user's session, through QFile::moveToTrash.
class SystemTrash : public Trash {
public:
    void moveToTrash(const QString& path) override;
};

} // namespace tandril
