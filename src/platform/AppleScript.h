#pragma once

#include <QString>

#include <optional>

namespace tandril {

// Runs script sources through the system's script host.
class AppleScript {
public:
    struct Result {
        enum class Status { succeeded, notPrepared, failed };
        Status status = Status::succeeded;
        // A failed script's error message, present only when the host reported it as text.
        std::optional<QString> errorMessage;
    };

    virtual ~AppleScript() = default;
    // Prepares the script object from the source and runs it synchronously.
    virtual Result run(const QString& source) = 0;
};

// Linux has no script host: every script fails with the message below.
class LinuxAppleScript : public AppleScript {
public:
    static QString unavailableMessage() {
        return QStringLiteral("AppleScript is not available on this system.");
    }
    Result run(const QString& source) override;
};

} // namespace tandril
