#pragma once

#include <QPushButton>

// A push button named for the tests and the settings, which Enter in a field never presses:
// only a click or its own key does.
inline QPushButton* NamedButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}
