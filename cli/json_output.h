#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <string_view>

// What --json prints: compact documents, each on one line, so that a script reads a line at a
// time and a loop's objects can be read as they come.

inline constexpr std::string_view kJsonFlag = "--json";

// Prints `document` on one line of stdout and flushes it.
void PrintJson(const QJsonObject& document);

// A number when the whole text reads as a finite decimal number (a whole one exactly, when it
// fits 64 bits; a larger one stays a text), else the text itself; an empty text is null. Cells
// and values of results are texts that are mostly numbers.
QJsonValue JsonCell(const QString& text);

// A "|"-joined answer as an array of cells; empty for the empty text.
QJsonArray JsonData(const QString& data);

// "2s 15ms", the stored response time, in milliseconds; null when the text is not one.
QJsonValue ResponseMs(const QString& responseTime);
