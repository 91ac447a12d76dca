#include "results/date_time_text.h"
#include "results/result_utils.h"

#include <bit>
#include <gtest/gtest.h>
#include <ostream>

void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QLocale kBritish(QLocale::English, QLocale::UnitedKingdom);
const QLocale kGerman(QLocale::German, QLocale::Germany);

QDateTime At(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

LocalDateTime Local(const QDateTime& moment) {
    return {moment.date(), moment.time()};
}

} // namespace

TEST(SplitText, SkipsEmptyRunsAndKeepsBlanks) {
    const struct {
        const char* text;
        QStringList entries;
    } cases[] = {
        {"", {}},
        {"|", {}},
        {"a||b|", {"a", "b"}},
        {"Pump| |Valve", {"Pump", " ", "Valve"}},
        {"1|65535", {"1", "65535"}},
    };
    for (const auto& c : cases) {
        QStringList list{"old"};
        SplitText(QString::fromUtf8(c.text), list, true);
        EXPECT_EQ(list, c.entries) << c.text;
    }
}

TEST(SplitText, AppendsUnlessAskedToClear) {
    QStringList list{"old"};
    SplitText(u"a;b|c", list, false, u";|");
    EXPECT_EQ(list, QStringList({"old", "a", "b", "c"}));
}

TEST(SwapWordBytes, ExchangesTheBytes) {
    EXPECT_EQ(SwapWordBytes(0x1234), 0x3412);
    EXPECT_EQ(SwapWordBytes(0x0001), 0x0100);
    EXPECT_EQ(SwapWordBytes(0xFFFF), 0xFFFF);
}

TEST(WordToBinary, PadsToTheWidthOnly) {
    const struct {
        int width;
        std::uint64_t value;
        const char* text;
    } cases[] = {
        {16, 255, "0000000011111111"},   {16, 0, "0000000000000000"}, {0, 0, ""}, {2, 5, "101"},
        {16, 65535, "1111111111111111"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordToBinary(c.width, c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(GeneralFloatText, EightSignificantDigitsFixedOrScientific) {
    const struct {
        std::uint32_t bits;
        const char* point;
        const char* text;
    } cases[] = {
        {std::bit_cast<std::uint32_t>(1.0f), ".", "1"},
        {std::bit_cast<std::uint32_t>(0.1f), ".", "0.1"},
        {std::bit_cast<std::uint32_t>(-2.5f), ",", "-2,5"},
        {std::bit_cast<std::uint32_t>(123456.789f), ".", "123456.79"},
        {std::bit_cast<std::uint32_t>(12345678.0f), ".", "12345678"},
        {std::bit_cast<std::uint32_t>(123456789.0f), ",", "1,2345679E08"},
        {std::bit_cast<std::uint32_t>(0.00048828125f), ".", "0.00048828125"},
        {std::bit_cast<std::uint32_t>(1e-6f), ".", "1E-06"},
        {0x7F7FFFFF, ".", "3.4028235E38"},
        {0x00000000, ".", "0"},
        {0xFFFF0001, ".", "NaN"},
        {0x7F800000, ".", "INF"},
        {0xFF800000, ".", "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GeneralFloatText(std::bit_cast<float>(c.bits), QString::fromLatin1(c.point)),
                  QString::fromLatin1(c.text))
            << std::hex << c.bits;
}

TEST(DateTimeNumber, DaysSinceDayZeroWithTheTimeAsFraction) {
    const struct {
        QDateTime moment;
        QLocale locale;
        const char* text;
    } cases[] = {
        {At(2024, 5, 6, 12, 0, 0), kBritish, "45418.5"},
        {At(2024, 5, 6, 12, 0, 0), kGerman, "45418,5"},
        {At(2024, 5, 6, 0, 0, 0), kBritish, "45418"},
        {At(1899, 12, 30, 0, 0, 0), kBritish, "0"},
        {At(1899, 12, 29, 6, 0, 0), kBritish, "-1.25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeNumberText(c.moment, c.locale), QString::fromLatin1(c.text));
        EXPECT_EQ(ReadDateTimeNumber(QString::fromLatin1(c.text), c.locale), Local(c.moment))
            << c.text;
    }
}

TEST(DateTimeNumber, KeepsMillisecondsThroughItsFifteenDigits) {
    const QDateTime moment = At(2024, 5, 6, 13, 2, 59, 999);
    const QString text = DateTimeNumberText(moment, kBritish);
    EXPECT_EQ(text.size(), 16); // 5 digits of days, the point and 10 of the time
    EXPECT_EQ(ReadDateTimeNumber(text, kBritish), Local(moment));
}

TEST(DateTimeNumber, OnlyNumbersOfValidDatesRead) {
    for (const char* text : {"", "x", "45418.5.1", "1e300", "nan", "inf", "45418,5"})
        EXPECT_FALSE(ReadDateTimeNumber(QString::fromLatin1(text), kBritish)) << text;
    // A stamp written under a locale with "." still reads under one with ",".
    EXPECT_EQ(ReadDateTimeNumber("45418.5", kGerman), Local(At(2024, 5, 6, 12, 0, 0)));
}

TEST(LocalDateTimeFormat, ShortDateAndLongTimeWithoutZone) {
    const LocalDateTime moment = Local(At(2024, 5, 6, 13, 2, 3, 456));
    EXPECT_EQ(TLocalDateTimeFormat(kGerman).Text(moment), "06.05.24 13:02:03");
    EXPECT_EQ(TLocalDateTimeFormat(kBritish).Text(moment), "06/05/2024 13:02:03");
}
