#pragma once

#include "model/Enumeration.h"

#include <QString>

namespace tandril {

enum class ButtonAppearance { system, macOS10_7 };

template <>
struct EnumerationCases<ButtonAppearance> {
    static constexpr std::array<std::pair<ButtonAppearance, const char*>, 2> cases{{
        {ButtonAppearance::system, "macOS Default"},
        {ButtonAppearance::macOS10_7, "Mac OS 10.7"},
    }};
};

enum class AppButtonProminence { primary, secondary, destructive };

inline const QString buttonAppearanceKey = QStringLiteral("buttonAppearance.v1");

// A stored string that is no raw value (or no string at all) counts as the platform look.
ButtonAppearance buttonAppearanceFromStored(const std::optional<QString>& stored);

} // namespace tandril
