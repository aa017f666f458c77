#pragma once

#include <QString>

namespace tandril::OpenHelper {

// The "open" command of this system: the tandril-open executable built with the application and
// installed beside it. "-b IDENTIFIER PATH…" and "-a APPLICATION ARG…"; failures on standard error with
// a non-zero exit status.
QString path();

} // namespace tandril::OpenHelper
