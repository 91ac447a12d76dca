#include "results/row_readings.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

RowReading Reading(const char* type, int count, const char* scale = "") {
    RowReading reading;
    if (QLatin1String(type) != QLatin1String("bit"))
        reading.format = ParseWriteFormat(QString::fromLatin1(type));
    reading.count = count;
    reading.scale = QString::fromLatin1(scale);
    return reading;
}

} // namespace

TEST(RowReadings, ValueTexts) {
    const struct {
        const char* type;
        int count;
        const char* scale;
        std::vector<std::uint16_t> items;
        const char* text;
        const char* point = ".";
    } cases[] = {
        {"uint16", 1, "", {65535}, "65535"},
        {"int16", 1, "", {65535}, "-1"},
        // An integer times a decimal scale is exact and shows the scale's decimals.
        {"uint16", 1, "0.1", {215}, "21.5"},
        {"uint16", 1, "0.1", {210}, "21.0"},
        {"uint16", 1, "0.10", {215}, "21.50"},
        {"int16", 1, "0.5", {65531}, "-2.5"},
        {"uint16", 1, "0.001", {5}, "0.005"},
        {"uint16", 1, "1e-3", {1234}, "1.234"},
        {"uint16", 1, "2.5E2", {3}, "750"},
        {"uint16", 1, "-10", {7}, "-70"},
        {"uint16", 1, "0.1", {215}, "21,5", ","},
        // A double would lose the last digits of this one.
        {"uint64-abcd", 4, "0.01", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, "184467440737095516.15"},
        {"int64-abcd", 4, "0.5", {0x8000, 0, 0, 0}, "-4611686018427387904.0"},
        {"int32-cdab", 2, "", {0xFFFE, 0xFFFF}, "-2"},
        // A scale past exact arithmetic is applied in floating point.
        {"uint16", 1, "1e-40", {2}, "2E-40"},
        // Floats keep their precision; the scale multiplies them.
        {"float32-abcd", 2, "", {0x3F80, 0}, "1"},
        {"float32-cdab", 2, "10", {0, 0x3FC0}, "15"},
        {"float32-abcd", 2, "", {0x7FC0, 0}, "NaN"},
        {"float32-abcd", 2, "-1", {0x7F80, 0}, "-INF"},
        {"float64-abcd", 4, "0.5", {0x3FF0, 0, 0, 0}, "0.5"},
        // A text without the NUL bytes that pad it; other unprintable bytes show as ".".
        {"ascii", 3, "", {0x4142, 0x0143, 0x0000}, "AB.C"},
        {"bit", 1, "", {1}, "1"},
        {"bit", 1, "5", {1}, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.scale);
        const RowReading reading = Reading(c.type, c.count, c.scale);
        EXPECT_EQ(ReadingValueText(reading, c.items, QString::fromLatin1(c.point)),
                  QString::fromUtf8(c.text));
    }
}

TEST(RowReadings, ItemsOfOneValue) {
    EXPECT_EQ(ReadingValueItems(Reading("bit", 3)), 1);
    EXPECT_EQ(ReadingValueItems(Reading("int16", 2)), 1);
    EXPECT_EQ(ReadingValueItems(Reading("float32-cdab", 4)), 2);
    EXPECT_EQ(ReadingValueItems(Reading("float64-abcd", 4)), 4);
    EXPECT_EQ(ReadingValueItems(Reading("ascii", 5)), 5);
}

TEST(RowReadings, KeptInTheRecordAndReadBack) {
    RowReading pressure = Reading("uint16", 1, "0.1");
    pressure.unit = QString::fromUtf8("m³/h (normal)");
    RowReading lamps = Reading("bit", 2);
    lamps.offset = 3;
    const std::vector<RowReading> readings{pressure, lamps};
    TRequestRecord record;
    SetRecordRowReadings(record, readings);
    EXPECT_EQ(record.ExtraText(QStringLiteral("MAP_ROWS")),
              QString::fromUtf8("\"0 uint16 1 0.1 m³/h (normal)|3 bit 2 -\""));
    EXPECT_EQ(RecordRowReadings(record), readings);
    SetRecordRowReadings(record, {});
    EXPECT_TRUE(record.ExtraFields().isEmpty());
}

TEST(RowReadings, EntriesThatCannotBeReadAreLeftOut) {
    for (const char* entry : {"", "0 uint16 1", "x uint16 1 -", "0 uint16 x -", "-1 uint16 1 -",
                              "0 uint16 0 -", "0 nonsense 1 -", "0 uint16 1 many"}) {
        SCOPED_TRACE(entry);
        EXPECT_FALSE(ParseRowReadingEntry(QString::fromLatin1(entry)));
    }
    EXPECT_TRUE(ParseRowReadingEntry(QStringLiteral("2 float32-cdab 2 1e3 kW h")));
}
