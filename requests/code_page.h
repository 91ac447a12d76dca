#pragma once

#include <QByteArray>
#include <QString>

// Files stay byte-compatible with files made on Windows: the 8-bit code page is Windows-1252
// on every system. Characters it cannot hold become "?".
QByteArray ToCodePage(const QString& text);
QString FromCodePage(const QByteArray& bytes);

// `text` as the code page keeps it: unmappable characters replaced, cut at a NUL character,
// then cut to `width` characters (one byte each in the code page).
QString FitToCodePage(const QString& text, int width);
