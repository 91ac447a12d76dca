#pragma once

#include "requests/write_fields.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The value formats a write can be typed in. They are encoded a layer above the requests, so
// the program hands them to the editor; an editor without them offers the value and the list.
struct TWriteFormatCatalog {
    // The formats' names, in the order the editor offers them ("uint16", "float32-abcd").
    QStringList names;
    // What a value of the named format may be ("-2147483648 to 2147483647").
    std::function<QString(const QString& name)> rangeText;
    // Why `function` cannot send `write` (a value the format cannot hold exactly, a format too
    // wide for a single register write); none when it can.
    std::function<std::optional<QString>(int function, const TypedWrite& write)> refusal;
    // The registers a value of the named format takes ("float32-abcd": 2, "ascii" by its text);
    // none for an unknown name.
    std::function<std::optional<int>(const QString& name, const QString& value)> registerCount;
};
