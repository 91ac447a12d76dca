#include "execution/frame_text.h"
#include "results/frame_log.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

class RecordingView : public TLineLogView {
public:
    void AppendLine(const QString& line) override { shown.append(line); }
    void RemoveFirstLine() override { shown.removeFirst(); }
    void ClearLines() override { shown.clear(); }

    QStringList shown;
};

class FrameLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.Log().SetView(&view);
        log.Log().SetShown(true);
    }

    TFrameLog log{QLocale(QLocale::German, QLocale::Germany),
                  [] { return QDateTime(QDate(2024, 5, 6), QTime(13, 2, 3)); }};
    RecordingView view;
};

} // namespace

TEST(FrameText, HexadecimalOrDecimalBytesJoinedByDashes) {
    const struct {
        std::vector<std::uint8_t> bytes;
        bool hex;
        const char* text;
    } cases[] = {
        {{1, 3, 0, 100}, true, "01-03-00-64"},
        {{1, 3, 0, 100}, false, "1-3-0-100"},
        {{255, 10}, true, "FF-0A"},
        {{255, 10}, false, "255-10"},
        {{7}, true, "07"},
        {{}, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameText(c.bytes, c.hex), QString::fromLatin1(c.text)) << c.text;
}

TEST_F(FrameLogTest, SentAndReceivedLines) {
    log.LogSentFrame({}, "00-01-00-00-00-06-01-03-00-00-00-01");
    log.LogReceivedFrame({}, "");
    log.LogSentFrame({}, "");
    EXPECT_EQ(view.shown, QStringList({
                              "<S>06.05.24 13:02:03 / 00-01-00-00-00-06-01-03-00-00-00-01",
                              "<R>06.05.24 13:02:03 / <null>",
                          }));
}

// The device and the request come between the time and the frame, which stays as it was.
TEST_F(FrameLogTest, LinesNameTheirDeviceAndRequest) {
    log.LogConnection({"127.0.0.1:802", "Boiler"}, "TLSv1.3, TLS_AES_256_GCM_SHA384");
    log.LogSentFrame({"127.0.0.1:802", "Boiler"}, "01-03-00-64-00-01");
    log.LogReceivedFrame({"/dev/ttyUSB0", "row 2"}, "");
    log.LogReceivedFrame({"/dev/ttyUSB0", ""}, "01-83-02");
    EXPECT_EQ(view.shown,
              QStringList({
                  "<C>06.05.24 13:02:03 / 127.0.0.1:802 / Boiler / TLSv1.3, TLS_AES_256_GCM_SHA384",
                  "<S>06.05.24 13:02:03 / 127.0.0.1:802 / Boiler / 01-03-00-64-00-01",
                  "<R>06.05.24 13:02:03 / /dev/ttyUSB0 / row 2 / <null>",
                  "<R>06.05.24 13:02:03 / /dev/ttyUSB0 / 01-83-02",
              }));
}

TEST_F(FrameLogTest, HiddenWindowLogsNothingAndKeepsItsLines) {
    log.LogSentFrame({}, "01");
    log.Log().SetShown(false);
    log.LogSentFrame({}, "02");
    log.LogReceivedFrame({}, "03");
    EXPECT_EQ(log.Log().Lines().size(), 1u);
    EXPECT_EQ(view.shown.size(), 1);
}

TEST_F(FrameLogTest, KeepsTheLast1001LinesAndClears) {
    for (int i = 1; i <= 1002; ++i)
        log.LogSentFrame({}, QString::number(i));
    ASSERT_EQ(log.Log().Lines().size(), 1001u);
    EXPECT_TRUE(log.Log().Lines().front().endsWith(" / 2"));
    EXPECT_EQ(view.shown, QStringList(log.Log().Lines().begin(), log.Log().Lines().end()));
    log.Log().Clear();
    EXPECT_TRUE(log.Log().Lines().empty());
    EXPECT_TRUE(view.shown.isEmpty());
}

TEST_F(FrameLogTest, HexadecimalIsCheckedAtFirst) {
    EXPECT_TRUE(log.Hexadecimal());
    log.SetHexadecimal(false);
    EXPECT_FALSE(log.Hexadecimal());
}
