#pragma once

#include <QString>

#include <optional>

namespace tandril {

// What an application bundle says about itself in its information file. A key that is absent or holds
// something other than text has no value.
struct BundleInfo {
    std::optional<QString> identifier;  // CFBundleIdentifier
    std::optional<QString> displayName; // CFBundleDisplayName
    std::optional<QString> name;        // CFBundleName
    std::optional<QString> executable;  // CFBundleExecutable, the program in Contents/MacOS
};

// Opens a path as an application bundle.
class Bundle {
public:
    virtual ~Bundle() = default;
    // No value when the path does not open as a bundle.
    virtual std::optional<BundleInfo> open(const QString& path) const = 0;
};

// A bundle is a folder named "….app" (any letter case) holding Contents/Info.plist, an XML property list.
class LinuxBundle : public Bundle {
public:
    std::optional<BundleInfo> open(const QString& path) const override;
};

} // namespace tandril
