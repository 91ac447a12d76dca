#pragma once

#include <QString>

// Texts shown to the user pass through the message catalogs of the domain "corvanel"; without
// a catalog they stay English.
inline constexpr const char* kTextDomain = "corvanel";

QString Translate(const char* text);
