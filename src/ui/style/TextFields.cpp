/*
 * Tells an editable text field from other objects by trying three Qt edit classes in turn; a null
 * pointer or an object of another type gives false.
 */
#include "ui/style/TextFields.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tandril {

bool isEditableTextField(const QObject* object) {
    if (const auto* line = qobject_cast<const QLineEdit*>(object))
        return !line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(object))
        return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(object))
        return !rich->isReadOnly();
    return false;
}

} // namespace tandril
