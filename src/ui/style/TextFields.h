#pragma once

class QObject;

namespace tandril {

// Whether the object is a field the user types into: a line edit, a plain or a rich text edit that is not
// read-only.
bool isEditableTextField(const QObject* object);

} // namespace tandril
