#pragma once

#include <QString>

namespace tandril {

class Pasteboard;

// The system services other applications offer, performed with the data on a pasteboard.
class Services {
public:
    virtual ~Services() = default;
    // False when the service is unknown or did not accept the data.
    virtual bool perform(const QString& serviceName, Pasteboard& pasteboard) = 0;
};

// "New Ghostty Window Here": starts Ghostty in the first folder on the pasteboard.
class LinuxServices : public Services {
public:
    bool perform(const QString& serviceName, Pasteboard& pasteboard) override;
};

} // namespace tandril
