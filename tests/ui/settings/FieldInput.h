#pragma once

#include <QLineEdit>
#include <QTest>

namespace tandril::test {

// Replaces a field's text as a person does: everything selected, then typed over (or deleted).
inline void retype(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

} // namespace tandril::test
