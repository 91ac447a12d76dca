// corvanel-cli monitor on a serial line made of a socat pty pair: a conversation played into
// one end with its timing, the monitor listening at the other; then its capture played back.

#include "tests/fixtures/child_process.h"
#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/hex_bytes.h"
#include "tests/fixtures/paths.h"
#include "tests/fixtures/played_line.h"
#include "tests/fixtures/pty_pair.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

using fixtures::Framed;

using fixtures::Part;
using fixtures::PlayOnLine;

// The columns from slave to fault of the exchange lines, comma-separated, a response time as
// "t": the time and the bytes differ from run to run.
QStringList Exchanges(const QStringList& lines) {
    QStringList exchanges;
    for (const QString& line : lines) {
        if (line.isEmpty())
            break; // the summary follows
        if (line.startsWith(u'#'))
            continue;
        QStringList cells = line.split(u'\t').mid(1, 8);
        if (cells.size() == 8 && !cells[6].isEmpty())
            cells[6] = QStringLiteral("t");
        exchanges << cells.join(u',');
    }
    return exchanges;
}

} // namespace

TEST(BusMonitorLineTest, DecodesAPlayedConversationAndItsCaptureTheSame) {
    fixtures::PtyPair line;
    QTemporaryDir dir;
    const std::string capture = dir.filePath("line.capture").toStdString();
    fixtures::ChildProcess monitor({fixtures::CliPath(), "monitor", "--serial", line.Second(),
                                    "--baud", "1200", "--duration", "4", "--capture", capture});
    ASSERT_EQ(monitor.ReadLine(10000).rfind("# listening on ", 0), 0u);

    const Bytes read = Framed({1, 3, 0, 100, 0, 2});
    const Bytes split = Framed({1, 3, 0, 7, 0, 1});
    // At 1200 baud the line's silence is 32 ms: 10 ms is within a frame, 60 ms ends it.
    PlayOnLine(line.First(), {{read, 100},
                              {Framed({1, 3, 4, 0, 10, 0, 20}), 100},
                              {Part(split, 0, 3), 10},
                              {Part(split, 3, 8), 100},
                              {Framed({1, 0x83, 2}), 100},
                              {Framed({2, 4, 0, 0, 0, 1}), 300},
                              {Framed({1, 6, 0, 9, 0, 5}), 100},
                              {Framed({1, 6, 0, 9, 0, 5}), 100},
                              {Part(split, 0, 3), 120},
                              {Part(split, 3, 8), 100},
                              {{0xFF, 0xFF}, 100},
                              {Framed({3, 1, 0, 0, 0, 3}), 10},
                              {Framed({3, 1, 1, 0x05}), 100},
                              {read, 60},
                              {Framed({1, 3, 4, 0, 11, 0, 21}), 100}});
    QStringList lines;
    for (int count = 0; count < 100; ++count) {
        try {
            lines << QString::fromStdString(monitor.ReadLine(8000));
        } catch (const std::runtime_error&) {
            break;
        }
    }
    EXPECT_EQ(monitor.WaitForExit(5000), 0);
    const QStringList expected{"1,3,100,2,10|20,,t,", "1,3,7,1,,2,t,",     "2,4,0,1,,,,no answer",
                               "1,6,9,1,5,,t,",       ",,,,,,,cut frame",  ",,,,,,,noise",
                               ",,,,,,,noise",        "3,1,0,3,1|0|1,,t,", "1,3,100,2,11|21,,t,"};
    EXPECT_EQ(Exchanges(lines), expected) << lines.join(u'\n').toStdString();

    const fixtures::CliResult replay =
        fixtures::RunCli({"monitor", "--replay", QString::fromStdString(capture)});
    EXPECT_EQ(replay.exitCode, 0) << replay.err.toStdString();
    QStringList live = lines.filter(QRegularExpression(QStringLiteral("^[^#]")));
    EXPECT_EQ(replay.Lines().filter(QRegularExpression(QStringLiteral("^[^#]"))), live);

    // As JSON: one object per exchange, numbers as numbers, and the summary last.
    const fixtures::CliResult json =
        fixtures::RunCli({"monitor", "--replay", QString::fromStdString(capture), "--json"});
    QList<QJsonObject> objects;
    for (const QString& text : json.Lines()) {
        if (!text.isEmpty())
            objects << QJsonDocument::fromJson(text.toUtf8()).object();
    }
    ASSERT_EQ(objects.size(), expected.size() + 1) << json.out.toStdString();
    EXPECT_EQ(objects[0]["slave"].toInt(), 1);
    EXPECT_EQ(objects[0]["values"].toArray(), (QJsonArray{10, 20}));
    EXPECT_EQ(objects[2]["fault"].toString(), "no answer");
    const QJsonObject summary = objects.back()["summary"].toObject();
    EXPECT_EQ(summary["cut_frames"].toInt(), 1);
    EXPECT_EQ(summary["slaves"].toArray().first().toObject()["answers"].toInt(), 4);
}

TEST(BusMonitorLineTest, RefusesWhatItCannotListenTo) {
    QTemporaryDir dir;
    const QString notACapture = dir.filePath("list.Req");
    QFile file(notACapture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID:@,IP\n");
    file.close();
    const struct {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{"monitor"}, 2},
        {{"monitor", "--serial", "/dev/null", "--replay", notACapture}, 2},
        {{"monitor", "--replay", notACapture, "--baud", "9600"}, 2},
        {{"monitor", "--serial", "/dev/null", "--duration", "0"}, 2},
        {{"monitor", "--replay", notACapture}, 1},
        {{"monitor", "--serial", dir.filePath("no such port"), "--duration", "1"}, 1},
    };
    for (const auto& c : cases) {
        const fixtures::CliResult run = fixtures::RunCli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << c.arguments.join(' ').toStdString();
    }
}

// A capture's line is played whole or not at all: a cut read, a time that is no time, or one that
// goes back would put other exchanges in the table than the line carried.
TEST(BusMonitorLineTest, AReplayRefusesALineItCannotTakeWholeNamingIt) {
    QTemporaryDir dir;
    const QByteArray header = "# corvanel line capture, baud 9600\n1000 010300000001840A\n";
    const QByteArray longest = QByteArray(2 * 4096, 'A');
    const struct {
        QByteArray line;
        const char* reason; // nullptr: played
    } cases[] = {
        {"1000 0103", nullptr},
        {"2000 " + longest, nullptr},
        {"2000 0103\r", nullptr},
        {"2000 " + longest + "AA", "more than 4096 bytes in one read"},
        {"2000 " + longest + longest, "too long: a read holds at most 4096 bytes"},
        {"2000 0103 0104", "text after the bytes: '0104'"},
        {"2000 010", "an odd count of hex digits"},
        {"2000 01G3", "'G3' is not hex"},
        {"2000 ", "no bytes"},
        {"2000", "not a read (MICROSECONDS HEX)"},
        {"", "not a read (MICROSECONDS HEX)"},
        {"-5 0103", "negative time -5"},
        {"1e3 0103", "time '1e3' is no count of microseconds"},
        {"999 0103", "time 999 is before the previous read's 1000"},
        {"99999999999999999999 0103",
         "time 99999999999999999999 out of range (0 to 253402300799999999)"},
        {"253402300800000000 0103",
         "time 253402300800000000 out of range (0 to 253402300799999999)"},
    };
    const QString path = dir.filePath("line.capture");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.left(40).toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(header + c.line + "\n2000 0103\n");
        file.close();
        const fixtures::CliResult run = fixtures::RunCli({"monitor", "--replay", path});
        if (!c.reason) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "corvanel-cli monitor: " + path + ":3: " + c.reason + "\n");
    }
    // A pipe would wait for a writer, a device be read for ever.
    const QString pipe = dir.filePath("pipe.capture");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& unreadable : {pipe, QStringLiteral("/dev/zero")}) {
        const fixtures::CliResult run = fixtures::RunCli({"monitor", "--replay", unreadable});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "corvanel-cli monitor: " + unreadable +
                               " is not a regular file (a pipe, a device or a socket)\n");
    }
}
