#include "platform/ModalDialogs.h"

namespace tandril {

ModalDialogs::~ModalDialogs() = default;

} // namespace tandril
