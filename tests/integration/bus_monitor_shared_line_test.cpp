// The monitor on a shared line: corvanel-cli run as the master and the demo device as the slave
// on two pty pairs joined by a relay that copies the line's traffic, with its timing, to a third
// pair the monitor listens on. What the monitor decodes is what the master logged.

#include "tests/fixtures/child_process.h"
#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/paths.h"
#include "tests/fixtures/played_line.h"
#include "tests/fixtures/pty_pair.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

constexpr int kBaud = 9600;
// Three times the 4 ms silence of 9600 baud: an answer stands apart from its request.
constexpr std::int64_t kTurnUs = 12000;

struct Request {
    const char* function; // as the request file names it
    int code;
    int address;
    int length;
    int value;
};

// Every kind of request the demo list sends, on slave 1.
const Request kRequests[] = {
    {"ReadNHoldingRegister", 3, 0, 10, 0}, {"ReadNInputRegister", 4, 0, 8, 0},
    {"ReadCoilStatus", 1, 0, 16, 0},       {"ReadInputStatus", 2, 0, 8, 0},
    {"Write1Register", 6, 100, 1, 1234},   {"WriteCoil", 5, 20, 1, 1},
    {"ReadNHoldingRegister", 3, 100, 4, 0}};

QString RequestFile(const QTemporaryDir& dir) {
    QString text = QStringLiteral(
        "ID:@,IP,PORT:%,SLAVE:%,FUNCTION,ADDRESS:%,LENGTH:%,VALUE:&,RESULT:%,RESULT_MSG:$255,"
        "DATA:$4000,NAME:$40,NAME_RESULT:$4000,LAST_CHANGE:$4000,SWAP:!,RESPONSE_TIME:$16\n");
    int second = 0;
    for (const Request& request : kRequests)
        text += QStringLiteral(
                    "2026-12-15 09:00:%1,\"127.0.0.1\",502,1,\"%2\",%3,%4,%5,,,,\"\",\"\",,0,\n")
                    .arg(second++, 2, 10, QLatin1Char('0'))
                    .arg(QString::fromLatin1(request.function))
                    .arg(request.address)
                    .arg(request.length)
                    .arg(request.value);
    const QString path = dir.filePath("line.Req");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toLatin1()) != text.size())
        throw std::runtime_error("cannot write the request file");
    return path;
}

// "slave function address count values", values joined by "|" as 16-bit words.
QString Exchange(int slave, int function, int address, int count, const QStringList& values) {
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(slave)
        .arg(function)
        .arg(address)
        .arg(count)
        .arg(values.join(u'|'));
}

// What the master logged: each run's request, and the values it read or wrote.
QStringList MasterExchanges(const QStringList& lines) {
    QStringList exchanges;
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 5 ||
            !QRegularExpression(QStringLiteral("^\\d+$")).match(fields[0]).hasMatch())
            continue;
        const Request& request = kRequests[fields[0].toInt()];
        QStringList values;
        if (request.code == 5 || request.code == 6)
            values << QString::number(request.value);
        else
            for (const QString& value : fields[4].split(u'|', Qt::SkipEmptyParts))
                values << QString::number(value.toInt() & 0xFFFF); // the line writes words signed
        exchanges << Exchange(1, request.code, request.address, request.length, values);
    }
    return exchanges;
}

} // namespace

TEST(BusMonitorSharedLineTest, DecodesTheTrafficBetweenTheMasterAndTheDemoDeviceAsLogged) {
    fixtures::PtyPair masterLine;
    fixtures::PtyPair deviceLine;
    fixtures::PtyPair tapLine;
    fixtures::DemoDevice device(deviceLine.Second(), kBaud);
    fixtures::LineTap tap(masterLine.Second(), deviceLine.First(), tapLine.First(), kTurnUs);
    QTemporaryDir dir;
    fixtures::ChildProcess monitor({fixtures::CliPath(), "monitor", "--serial", tapLine.Second(),
                                    "--baud", std::to_string(kBaud), "--duration", "4", "--json"});
    ASSERT_EQ(monitor.ReadLine(10000).rfind("# listening on ", 0), 0u);

    const fixtures::CliResult run = fixtures::RunCli(
        {"run", RequestFile(dir), "--serial", QString::fromStdString(masterLine.First()), "--baud",
         QString::number(kBaud), "--loop", "2", "--interval", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QStringList logged = MasterExchanges(run.Lines());
    ASSERT_EQ(logged.size(), 2 * static_cast<int>(std::size(kRequests))) << run.out.toStdString();

    QStringList decoded;
    QJsonObject summary;
    for (int count = 0; count < 100; ++count) {
        std::string line;
        try {
            line = monitor.ReadLine(8000);
        } catch (const std::runtime_error&) {
            break;
        }
        const QJsonObject object =
            QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (object.contains("summary")) {
            summary = object["summary"].toObject();
            continue;
        }
        if (object.isEmpty())
            continue;
        EXPECT_FALSE(object.contains("fault")) << line;
        QStringList values;
        for (const QJsonValue value : object["values"].toArray())
            values << QString::number(value.toInt());
        decoded << Exchange(object["slave"].toInt(), object["function"].toInt(),
                            object["address"].toInt(), object["count"].toInt(), values);
    }
    EXPECT_EQ(monitor.WaitForExit(5000), 0);
    EXPECT_EQ(decoded, logged);
    ASSERT_FALSE(summary.isEmpty());
    EXPECT_EQ(summary["crc_errors"].toInt() + summary["cut_frames"].toInt() +
                  summary["noise_bytes"].toInt() + summary["answers_without_request"].toInt(),
              0);
    const QJsonObject slave = summary["slaves"].toArray().first().toObject();
    EXPECT_EQ(slave["requests"].toInt(), logged.size());
    EXPECT_EQ(slave["answers"].toInt(), logged.size());
}
