#pragma once

#include "requests/request_form.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace uitest {

// Picks a function as the user does, with the arrow keys of the list.
inline void PickFunction(TRequestForm& editor, int position) {
    QComboBox& box = *editor.FunctionCBox;
    while (box.currentIndex() < position)
        QTest::keyClick(&box, Qt::Key_Down);
    while (box.currentIndex() > position)
        QTest::keyClick(&box, Qt::Key_Up);
}

// Replaces the text of a field by typing over it.
inline void Retype(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace uitest
