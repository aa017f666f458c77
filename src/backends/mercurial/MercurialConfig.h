#pragma once

#include <QString>

namespace tandril::MercurialBackend {

// Saves the address as the "default" entry of "paths" in the repository's ".hg/hgrc", after the checks
// and the masked-password restoration that every remote editor applies. Throws MercurialFailure, or
// PlatformError when the file cannot be read or written (it is then left as it was).
void setDefaultPath(const QString& address, const QString& repositoryPath);

// The text with one entry set, read line by line as Mercurial reads it: every other line stays, and the
// entry that is changed is the one Mercurial would take (the last of that key in a section of that name;
// names compare with letter case). A missing entry is added to the first such section, a missing section
// at the end.
QString settingConfigValue(const QString& text, const QString& section, const QString& key,
                           const QString& value);

} // namespace tandril::MercurialBackend
