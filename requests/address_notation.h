#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

// How the result table names the address of each item: as the protocol counts it, with the
// PLC prefix ("%MW100", the default), counted from 1 ("101"), or in Modicon notation, the
// first digit telling the item's kind (coils 0, inputs 1, input registers 3, holding
// registers 4: "40101"). Files always keep the protocol address.
enum class AddressNotation { Protocol, OneBased, Modicon };

// "protocol", "one", "modicon": the settings file's and the command line's names.
QString AddressNotationName(AddressNotation notation);
// Letter case ignored; nothing for another name.
std::optional<AddressNotation> ParseAddressNotation(QStringView name);

// The label of the item at `address` (the request's ADDRESS plus the item's index) of a
// request of function `position`. The counted forms name the address the wire carries (its
// low 16 bits) plus 1; Modicon pads it to four digits, or to five past 9999 (40101, 410001).
QString AddressLabel(AddressNotation notation, int position, std::int64_t address);
