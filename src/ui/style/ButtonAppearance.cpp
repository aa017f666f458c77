/*
 * Turns the stored preference string into a button look, with the system look as fallback.
 */
#include "ui/style/ButtonAppearance.h"

namespace tandril {

ButtonAppearance buttonAppearanceFromStored(const std::optional<QString>& stored) {
    if (!stored)
        return ButtonAppearance::system;
    return fromRawValue<ButtonAppearance>(*stored).value_or(ButtonAppearance::system);
}

} // namespace tandril
