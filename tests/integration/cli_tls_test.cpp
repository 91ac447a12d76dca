// corvanel-cli over TLS: exec, run, scan and transfer to the demo device behind socat's TLS,
// with the certificates of the test's own CA.

#include "requests/function_codes.h"
#include "requests/request_table.h"
#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/records.h"
#include "tests/fixtures/refused_port.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/tls_certificates.h"
#include "tests/fixtures/tls_terminator.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using fixtures::TlsCertificates;

QString File(const std::string& path) {
    return QString::fromStdString(path);
}

// --tls with the test CA and the client's certificate.
QStringList TlsOptions(const std::string& client = "client") {
    const TlsCertificates& files = TlsCertificates::Get();
    return {"--tls",
            "--ca",
            File(files.Certificate("ca")),
            "--cert",
            File(files.Certificate(client)),
            "--key",
            File(files.Key(client))};
}

QStringList ReadHolding(std::uint16_t port) {
    return {"exec",     "--tcp",     "127.0.0.1:" + QString::number(port),
            "--slave",  "1",         "--function",
            "3",        "--address", "100",
            "--length", "2"};
}

QString Line(const fixtures::CliResult& run, const QString& key) {
    for (const QString& line : run.Lines()) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return {};
}

class CliTlsTest : public testing::Test {
protected:
    fixtures::DemoDevice device;
};

TEST_F(CliTlsTest, ExecReadsThroughTlsAndRefusesEachBadCertificateWithItsReason) {
    const struct {
        const char* name;
        const char* certificate;
        const char* result;
        const char* message; // the start of it for a refusal
    } cases[] = {
        {"good chain", "device", "1", "Ok"},
        {"unknown CA", "stranger", "3", "Connection: TLS: unknown CA"},
        {"expired", "expired", "3", "Connection: TLS: certificate expired"},
        {"wrong name", "other-name", "3", "Connection: TLS: name mismatch"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const fixtures::TlsTerminator server(device.Port(), {row.certificate, true, ""});
        const fixtures::CliResult run = fixtures::RunCli(ReadHolding(server.Port()) + TlsOptions());
        EXPECT_EQ(Line(run, "result"), row.result) << run.out.toStdString();
        EXPECT_TRUE(Line(run, "message").startsWith(QString::fromLatin1(row.message)))
            << run.out.toStdString();
        if (QString::fromLatin1(row.result) == "1") {
            EXPECT_EQ(Line(run, "data"), "100|101");
            EXPECT_TRUE(Line(run, "tls").startsWith("TLSv1.")) << run.out.toStdString();
        }
    }
}

TEST_F(CliTlsTest, AnEncryptedKeyWithoutATerminalIsRefusedAndNeverShown) {
    const fixtures::TlsTerminator server(device.Port(), {});
    const fixtures::CliResult run =
        fixtures::RunCli(ReadHolding(server.Port()) + TlsOptions("client-encrypted"));
    EXPECT_EQ(Line(run, "result"), "3");
    EXPECT_TRUE(Line(run, "message").contains("no pass phrase was given")) << run.out.toStdString();
}

TEST_F(CliTlsTest, WithoutAPortTlsGoesTo802) {
    const fixtures::CliResult run =
        fixtures::RunCli(QStringList{"exec", "--tcp", "127.0.0.1", "--slave", "1", "--function",
                                     "3", "--address", "0", "--connect-timeout", "500"} +
                         TlsOptions());
    EXPECT_TRUE(Line(run, "message").contains("127.0.0.1:802")) << run.out.toStdString();
}

TEST_F(CliTlsTest, OptionsThatCannotMakeATlsConnectionAreRefused) {
    const TlsCertificates& files = TlsCertificates::Get();
    const QString ca = File(files.Certificate("ca"));
    const QString cert = File(files.Certificate("client"));
    const QString key = File(files.Key("client"));
    const struct {
        QStringList options;
        const char* error;
    } cases[] = {
        {{"--ca", ca}, "--ca needs --tls"},
        {{"--tls"}, "--tls needs either --ca FILE or --pin FILE"},
        {{"--tls", "--ca", ca, "--pin", cert}, "--tls needs either --ca FILE or --pin FILE"},
        {{"--tls", "--ca", ca, "--cert", cert}, "--cert and --key go together"},
        {{"--tls", "--ca", ca, "--key", key}, "--cert and --key go together"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.error);
        const fixtures::CliResult run = fixtures::RunCli(ReadHolding(device.Port()) + row.options);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(row.error))) << run.err.toStdString();
    }
    const fixtures::CliResult serial =
        fixtures::RunCli({"exec", "--serial", "/dev/null", "--slave", "1", "--function", "3",
                          "--address", "0", "--tls"});
    EXPECT_EQ(serial.exitCode, 2);
    EXPECT_TRUE(serial.err.contains("--tls needs --tcp")) << serial.err.toStdString();
}

TEST_F(CliTlsTest, RunScanAndTransferGoThroughTlsAndWriteNoSecret) {
    const fixtures::TlsTerminator server(device.Port(), {});
    QTemporaryDir dir;
    const QString requests = dir.filePath("tls.Req");
    TRequestTable table;
    table.Assign({fixtures::DemoRequest(server.Port(), mbfcReadNHoldingRegister, 100, 2),
                  fixtures::DemoRequest(server.Port(), mbfcReadNHoldingRegister, 110, 2)});
    table.SaveToFile(requests);
    const fixtures::CliResult run = fixtures::RunCli(
        QStringList{"run", requests, "--loop", "2", "--keep-connection", "--record",
                    dir.filePath("runs.csv"), "--save", dir.filePath("saved.Req"), "--stats"} +
        TlsOptions());
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();

    const QString port = QString::number(server.Port());
    const fixtures::CliResult scan = fixtures::RunCli(
        QStringList{"scan", "--tcp", "127.0.0.1", "--port", port, "--slaves", "1"} + TlsOptions());
    EXPECT_EQ(scan.out.trimmed(), "Address 127.0.0.1/1 -> Connected and request ok")
        << scan.out.toStdString() << scan.err.toStdString();

    const fixtures::CliResult transfer = fixtures::RunCli(
        QStringList{"transfer", "get", "--tcp", "127.0.0.1:" + port, "--slave", "1", "--address",
                    "100", "--length", "3", "--file", dir.filePath("block.data")} +
        TlsOptions());
    EXPECT_EQ(transfer.exitCode, 0) << transfer.out.toStdString() << transfer.err.toStdString();
    EXPECT_TRUE(fixtures::ReadAll(dir.filePath("block.data")).contains("102"));

    // The key's own text, not its path, must appear nowhere the program wrote or printed.
    const QByteArray keyText = fixtures::ReadAll(File(TlsCertificates::Get().Key("client")));
    const QByteArray keyBody = keyText.split('\n').value(1);
    ASSERT_FALSE(keyBody.isEmpty());
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
        const QByteArray written = fixtures::ReadAll(dir.filePath(name));
        EXPECT_FALSE(written.contains(keyBody)) << name.toStdString();
        EXPECT_FALSE(written.contains("PRIVATE KEY")) << name.toStdString();
    }
    for (const fixtures::CliResult* printed : {&run, &scan, &transfer})
        EXPECT_FALSE((printed->out + printed->err).contains("PRIVATE KEY"));
}

} // namespace
