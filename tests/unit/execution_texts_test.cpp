#include "execution/frame_text.h"
#include "execution/request_executor.h"
#include "execution/tcp_timeouts.h"

#include <gtest/gtest.h>
#include <vector>

TEST(FrameText, HexadecimalOrDecimalJoinedByDashes) {
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* hex;
        const char* decimal;
    } rows[] = {
        {{1, 3, 0, 100}, "01-03-00-64", "1-3-0-100"},
        {{0x0A, 0xFF}, "0A-FF", "10-255"},
        {{7}, "07", "7"},
        {{}, "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FrameText(row.bytes, true), QString::fromLatin1(row.hex));
        EXPECT_EQ(FrameText(row.bytes, false), QString::fromLatin1(row.decimal));
    }
}

TEST(FrameText, BitTextIsZeroOrOne) {
    EXPECT_EQ(BitText(true), "1");
    EXPECT_EQ(BitText(false), "0");
}

TEST(TcpTimeouts, StartAsTheDialogAndStayInRange) {
    TcpTimeouts timeouts;
    EXPECT_EQ(timeouts.RequestTimeout(), 500);
    EXPECT_EQ(timeouts.ConnectTimeout(), 2000);
    const struct {
        int given;
        int kept;
    } rows[] = {{1000, 1000}, {499, 500}, {-5, 500}, {60000, 60000}, {60001, 60000}};
    for (const auto& row : rows) {
        timeouts.SetRequestTimeout(row.given);
        timeouts.SetConnectTimeout(row.given);
        EXPECT_EQ(timeouts.RequestTimeout(), row.kept);
        EXPECT_EQ(timeouts.ConnectTimeout(), row.kept);
    }
}

TEST(ExceptionOutcomeText, NamesTheDevicesCode) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {1, "Exception 1: illegal function"},
        {2, "Exception 2: illegal data address"},
        {3, "Exception 3: illegal data value"},
        {4, "Exception 4: server device failure"},
        {6, "Exception 6: server device busy"},
        {11, "Exception 11: gateway target device failed to respond"},
        {7, "Exception 7: unknown exception"},
        {255, "Exception 255: unknown exception"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ExceptionOutcomeText(code), text);
}
