#pragma once

#include "requests/request_record.h"
#include "results/row_readings.h"
#include "results/value_encoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

// Register maps as device makers publish them: a CSV file, one row per value, whose header names
// its columns (name, address, type, function, count, unit, scale, in any order). Imported, the
// rows become read requests, one per contiguous block of the same function; exported, a request
// list gives the same CSV back.

// One value of a map.
struct MapRow {
    int line = 0; // where it stood in its file, from 1 (the header); 0 when not from a file
    QString name;
    int function = 0; // one of the four reads, as a request's function position
    int address = 0;  // protocol address, from 0
    int count = 1;    // coils or registers
    // The value's format; none for coils and discrete inputs.
    std::optional<WriteFormat> format;
    QString scale; // a decimal number with "." as typed, or empty
    QString unit;

    bool operator==(const MapRow& other) const {
        return name == other.name && function == other.function && address == other.address &&
               count == other.count && format == other.format && scale == other.scale &&
               unit == other.unit;
    }
};

// A line that could not be used, by its number in the file, and why.
struct MapProblem {
    int line = 0;
    QString reason;
};

struct MapImport {
    std::vector<MapRow> rows;
    std::vector<MapProblem> problems;
};

// The file's text: UTF-8 when it has the byte order mark or reads as UTF-8, else Windows-1252.
QString DecodeMapText(const QByteArray& bytes);

// The rows of a map file; each line that cannot be used is a problem, the others are kept. A
// header without an address or a function column, or naming one twice, makes a problem of
// line 1 and no rows.
MapImport ReadRegisterMap(const QByteArray& bytes);

// The rows of the map file at `path`, read whole as every file the user names is, so that a pipe
// or a device is refused at once. Throws FileReadError when it is not there or cannot be read.
MapImport ReadRegisterMapFile(const QString& path);

// Where imported requests go.
struct MapTarget {
    QString host = QStringLiteral("127.0.0.1");
    int port = 502;
    int slave = 1;
};

// The requests that read `rows`: sorted by function and address, a block ends at a gap, at a
// change of function and before it would pass the function's longest request. A row that
// overlaps the one before it is a problem and is left out.
QList<TRequestRecord> MapRequests(const std::vector<MapRow>& rows, const MapTarget& target,
                                  std::vector<MapProblem>& problems);

// The map of one request: the rows it was imported with, else one per item named as its result
// rows are; none for a request that is no read of items.
std::vector<MapRow> RecordMapRows(const TRequestRecord& record);

// The CSV of `records`' maps: UTF-8, "," separated, with the header the import reads.
QByteArray RegisterMapCsv(const QList<TRequestRecord>& records);
