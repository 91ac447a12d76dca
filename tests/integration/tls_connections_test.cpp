// Requests over TLS: the demo device behind socat's TLS, with certificates the openssl command
// made for the test; each connection is checked, and each refusal says why.

#include "app/session.h"
#include "execution/request_run.h"
#include "execution/tcp_request_executor.h"
#include "platform/tls_settings.h"
#include "requests/function_codes.h"
#include "tests/fixtures/cycle_fakes.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/qt_application.h"
#include "tests/fixtures/records.h"
#include "tests/fixtures/scripted_tcp_server.h"
#include "tests/fixtures/tls_certificates.h"
#include "tests/fixtures/tls_terminator.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

using fixtures::TlsCertificates;
using fixtures::TlsServing;

// The client's settings: the CA and the client certificate of the test's CA unless a case
// says otherwise.
TlsSettings ClientSettings(const std::string& client = "client") {
    const TlsCertificates& files = TlsCertificates::Get();
    TlsSettings tls;
    tls.caFile = files.Certificate("ca");
    if (!client.empty()) {
        tls.certFile = files.Certificate(client);
        tls.keyFile = files.Key(client);
    }
    return tls;
}

class TlsConnectionsTest : public testing::Test {
protected:
    TlsConnectionsTest() {
        timeouts.SetRequestTimeout(1000);
        timeouts.SetConnectTimeout(2000);
        timeouts.SetTls(ClientSettings());
    }

    RequestRunResult Run(std::uint16_t port, int function, int address, float value = 0,
                         const char* host = "127.0.0.1", DeviceConnection connection = {}) {
        ExecutorRequest request;
        request.connection = connection;
        request.function = function;
        request.ip = QString::fromLatin1(host);
        request.port = port;
        request.slave = 1;
        request.address = address;
        request.length = 2;
        request.value = value;
        return RunRequest(&executor, request, true);
    }

    fixtures::DemoDevice device;
    TcpTimeouts timeouts;
    TcpRequestExecutor executor{timeouts};
};

struct ConnectionCase {
    const char* name;
    TlsServing serving;
    // None: the request goes in the clear.
    std::optional<TlsSettings> client;
    const char* host;
    Outcome outcome;
    // What the outcome text says; the whole text for a success.
    const char* text;
    // Behind the TLS terminator a scripted server with this fault instead of the demo device.
    const char* deviceFault = nullptr;
    // What the outcome text must not say.
    const char* notSaid = nullptr;
};

TEST_F(TlsConnectionsTest, EachConnectionIsCheckedAndARefusalSaysWhy) {
    const TlsCertificates& files = TlsCertificates::Get();
    TlsSettings pinned;
    pinned.pinnedFile = files.Certificate("device");
    TlsSettings pinnedOther = pinned;
    pinnedOther.pinnedFile = files.Certificate("other-name");
    const ConnectionCase cases[] = {
        {"good chain", {}, ClientSettings(), "127.0.0.1", Outcome::Success, "Ok"},
        {"good chain by name", {}, ClientSettings(), "localhost", Outcome::Success, "Ok"},
        {"pinned device certificate",
         {"device", false, ""},
         pinned,
         "127.0.0.1",
         Outcome::Success,
         "Ok"},
        {"unknown CA",
         {"stranger", true, ""},
         ClientSettings(),
         "127.0.0.1",
         Outcome::NotReached,
         "unknown CA"},
        {"another pinned certificate",
         {"device", false, ""},
         pinnedOther,
         "127.0.0.1",
         Outcome::NotReached,
         "not the pinned one"},
        {"expired",
         {"expired", true, ""},
         ClientSettings(),
         "127.0.0.1",
         Outcome::NotReached,
         "certificate expired"},
        {"not yet valid",
         {"future", true, ""},
         ClientSettings(),
         "127.0.0.1",
         Outcome::NotReached,
         "not yet valid"},
        {"wrong name",
         {"other-name", true, ""},
         ClientSettings(),
         "127.0.0.1",
         Outcome::NotReached,
         "name mismatch"},
        {"wrong host name",
         {"other-name", true, ""},
         ClientSettings(),
         "localhost",
         Outcome::NotReached,
         "name mismatch"},
        // Over TLS 1.3 the device judges the client's certificate once the client has finished
        // its handshake: the refusal comes instead of the first answer, and still no connection
        // was made.
        {"no client certificate",
         {},
         ClientSettings(""),
         "127.0.0.1",
         Outcome::NotReached,
         "client certificate required"},
        {"client certificate of a stranger",
         {},
         ClientSettings("stranger"),
         "127.0.0.1",
         Outcome::NotReached,
         "did not accept the client certificate"},
        {"TLS 1.1 only",
         {"device", true, "TLS1.1"},
         ClientSettings(),
         "127.0.0.1",
         Outcome::NotReached,
         "neither TLS 1.2 nor TLS 1.3"},
        {"garbage after the handshake",
         {},
         ClientSettings(),
         "127.0.0.1",
         Outcome::Exception,
         "Not a Modbus answer: length field 24935",
         "garbage"},
        {"a plain request to the TLS port",
         {},
         std::nullopt,
         "127.0.0.1",
         Outcome::Failed,
         "the device may expect TLS"},
        // The device behind the TLS terminator ends each connection at once.
        {"closed after the handshake, no client certificate",
         {"device", false, ""},
         ClientSettings(""),
         "127.0.0.1",
         Outcome::Failed,
         "the device may require a client certificate",
         "close_before"},
        {"closed after the handshake, with a client certificate",
         {"device", false, ""},
         ClientSettings(),
         "127.0.0.1",
         Outcome::Failed,
         "",
         "close_before",
         "client certificate"},
    };
    for (const ConnectionCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::optional<fixtures::ScriptedTcpServer> faulty;
        if (row.deviceFault)
            faulty.emplace(row.deviceFault);
        const fixtures::TlsTerminator server(faulty ? faulty->Port() : device.Port(), row.serving);
        timeouts.SetTls(row.client);
        const RequestRunResult run = Run(server.Port(), mbfcReadNHoldingRegister, 100, 0, row.host);
        EXPECT_EQ(run.outcome, row.outcome) << run.outcomeText.toStdString();
        if (row.outcome == Outcome::Success) {
            EXPECT_EQ(run.outcomeText, row.text);
            EXPECT_EQ(run.answer, "100|101");
            EXPECT_TRUE(run.session.startsWith("TLSv1.")) << run.session.toStdString();
        } else {
            EXPECT_TRUE(run.outcomeText.contains(QString::fromLatin1(row.text)))
                << run.outcomeText.toStdString();
            EXPECT_TRUE(run.answer.isEmpty());
        }
        if (row.notSaid) {
            EXPECT_FALSE(run.outcomeText.contains(QString::fromLatin1(row.notSaid)))
                << run.outcomeText.toStdString();
        }
    }
}

// A file of the TLS settings that cannot be read says what is wrong with it; a pipe is refused
// before anything opens it, which would wait for a writer for ever.
TEST_F(TlsConnectionsTest, AFileThatCannotBeReadSaysWhatIsWrongWithIt) {
    const fixtures::TlsTerminator server(device.Port(), {});
    const TlsCertificates& files = TlsCertificates::Get();
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string text = folder + "/text.pem";
    const std::string cut = folder + "/cut.pem";
    const std::string pipe = folder + "/pipe.pem";
    {
        std::ofstream(text) << "not a certificate\n";
        std::ifstream whole(files.Certificate("ca"));
        const std::string pem((std::istreambuf_iterator<char>(whole)), {});
        std::ofstream(cut) << pem.substr(0, pem.size() / 2);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    }
    const auto ca = [](const std::string& file) {
        TlsSettings tls = ClientSettings();
        tls.caFile = file;
        return tls;
    };
    TlsSettings pinned = ClientSettings();
    pinned.pinnedFile = text;
    TlsSettings noCertificate = ClientSettings();
    noCertificate.certFile = files.Key("client");
    TlsSettings otherKey = ClientSettings();
    otherKey.keyFile = files.Key("ca");
    TlsSettings noKey = ClientSettings();
    noKey.keyFile = files.Certificate("client");
    const struct {
        const char* name;
        TlsSettings client;
        std::string text;
    } cases[] = {
        {"no such CA file", ca(folder + "/missing.pem"),
         "Cannot read the CA file " + folder + "/missing.pem: no such file"},
        {"a folder", ca(folder), "Cannot read the CA file " + folder + ": it is a folder"},
        {"a pipe", ca(pipe), "it is not a regular file (a pipe, a device or a socket)"},
        {"text", ca(text), "Cannot read the CA file " + text + ": no PEM certificate in it"},
        {"a cut certificate", ca(cut), "its PEM text is damaged"},
        {"a pinned file of text", pinned,
         "Cannot read the pinned certificate " + text + ": no PEM certificate in it"},
        {"a key as client certificate", noCertificate,
         "Cannot read the client certificate " + files.Key("client") +
             ": no PEM certificate in it"},
        {"the key of another certificate", otherKey,
         "Cannot read the client key " + files.Key("ca") + ": it is not the key of " +
             files.Certificate("client")},
        {"a certificate as key", noKey,
         "Cannot read the client key " + files.Certificate("client") + ": no PEM key in it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        timeouts.SetTls(c.client);
        const RequestRunResult run = Run(server.Port(), mbfcReadNHoldingRegister, 100);
        EXPECT_EQ(run.outcome, Outcome::NotReached);
        EXPECT_TRUE(run.outcomeText.contains(QString::fromStdString(c.text)))
            << run.outcomeText.toStdString();
    }
}

TEST_F(TlsConnectionsTest, AWriteIsReadBackOverTls) {
    const fixtures::TlsTerminator server(device.Port(), {});
    EXPECT_EQ(Run(server.Port(), mbfcWriteNRegister, 700, 4242).outcome, Outcome::Success);
    const RequestRunResult read = Run(server.Port(), mbfcReadNHoldingRegister, 700);
    EXPECT_EQ(read.answer, "4242|4242");
}

TEST_F(TlsConnectionsTest, AKeptConnectionCarriesTheNextRequests) {
    const fixtures::TlsTerminator server(device.Port(), {});
    timeouts.SetKeepConnection(true);
    const RequestRunResult first = Run(server.Port(), mbfcReadNHoldingRegister, 100);
    ASSERT_EQ(first.outcome, Outcome::Success) << first.outcomeText.toStdString();
    const std::uint64_t connection = executor.Client().ConnectionSerial();
    for (int run = 0; run < 5; ++run) {
        const RequestRunResult next = Run(server.Port(), mbfcReadNHoldingRegister, 100 + run);
        ASSERT_EQ(next.outcome, Outcome::Success) << run;
        EXPECT_EQ(next.answer, QString::number(100 + run) + "|" + QString::number(101 + run));
        EXPECT_TRUE(next.session.isEmpty()) << "no new connection, no new handshake";
    }
    EXPECT_EQ(executor.Client().ConnectionSerial(), connection);
    EXPECT_TRUE(executor.HoldsConnection());

    // Other settings want a connection of their own: this one shows no client certificate,
    // which the device refuses, where the kept connection would still have answered.
    timeouts.SetTls(ClientSettings(""));
    const RequestRunResult changed = Run(server.Port(), mbfcReadNHoldingRegister, 100);
    EXPECT_NE(executor.Client().ConnectionSerial(), connection);
    EXPECT_TRUE(changed.outcomeText.contains("client certificate required"))
        << changed.outcomeText.toStdString();
}

TEST_F(TlsConnectionsTest, ARequestsOwnChoiceOverridesTheSetupForItsConnectionOnly) {
    const fixtures::TlsTerminator server(device.Port(), {});
    const DeviceConnection ownTls{DeviceSecurity::Tls, ClientSettings()};
    const DeviceConnection plain{DeviceSecurity::Plain, {}};
    struct Case {
        const char* name;
        bool setupTls;
        DeviceConnection connection;
        bool toTlsPort;
        bool answered;
    };
    const Case cases[] = {
        {"own TLS, setup plain", false, ownTls, true, true},
        {"as the plain setup, to the TLS port", false, {}, true, false},
        {"plain, setup TLS", true, plain, false, true},
        {"as the TLS setup", true, {}, true, true},
    };
    for (const bool keep : {false, true}) {
        timeouts.SetKeepConnection(keep);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (keep ? ", kept" : ""));
            timeouts.SetTls(c.setupTls ? std::optional(ClientSettings()) : std::nullopt);
            const RequestRunResult run =
                Run(c.toTlsPort ? server.Port() : device.Port(), mbfcReadNHoldingRegister, 100, 0,
                    "127.0.0.1", c.connection);
            EXPECT_EQ(run.outcome == Outcome::Success, c.answered) << run.outcomeText.toStdString();
            EXPECT_EQ(run.answer, c.answered ? "100|101" : "");
        }
    }
    // TLS of its own that trusts nothing connects nowhere.
    const RequestRunResult refused = Run(server.Port(), mbfcReadNHoldingRegister, 100, 0,
                                         "127.0.0.1", {DeviceSecurity::Tls, {}});
    EXPECT_EQ(refused.outcomeText, "TLS needs either a CA file or a pinned certificate");
    EXPECT_TRUE(refused.sentFrame.isEmpty());
}

// Asked once for every connection of the program, also of two executors at the same time (the
// lanes of devices polled side by side).
TEST_F(TlsConnectionsTest, AnEncryptedKeyAsksForItsPassPhraseOnce) {
    const fixtures::TlsTerminator server(device.Port(), {});
    const TlsCertificates& files = TlsCertificates::Get();
    struct PassPhraseCase {
        const char* name;
        std::optional<std::string> answer;
        Outcome outcome;
        const char* text;
    };
    const PassPhraseCase cases[] = {
        {"right pass phrase", TlsCertificates::kPassPhrase, Outcome::Success, "Ok"},
        {"wrong pass phrase", "guess", Outcome::NotReached, "wrong pass phrase"},
        {"no answer", std::nullopt, Outcome::NotReached, "no pass phrase was given"},
    };
    for (const PassPhraseCase& row : cases) {
        SCOPED_TRACE(row.name);
        int asked = 0;
        SetPassPhrasePrompt([&](const std::string& keyFile) {
            EXPECT_EQ(keyFile, files.Key("client-encrypted"));
            ++asked;
            return row.answer;
        });
        // Fresh executors: those before keep the key they read until they end.
        TcpRequestExecutor first{timeouts};
        TcpRequestExecutor second{timeouts};
        timeouts.SetTls(ClientSettings("client-encrypted"));
        for (TcpRequestExecutor* lane : {&first, &second}) {
            ExecutorRequest request;
            request.function = mbfcReadNHoldingRegister;
            request.ip = QStringLiteral("127.0.0.1");
            request.port = server.Port();
            request.slave = 1;
            request.address = 100;
            request.length = 1;
            const RequestRunResult result = RunRequest(lane, request, true);
            EXPECT_EQ(result.outcome, row.outcome);
            EXPECT_TRUE(result.outcomeText.contains(QString::fromLatin1(row.text)))
                << result.outcomeText.toStdString();
            EXPECT_FALSE(
                result.outcomeText.contains(QString::fromLatin1(TlsCertificates::kPassPhrase)));
        }
        EXPECT_EQ(asked, row.outcome == Outcome::Success ? 1 : 2);
    }
    SetPassPhrasePrompt({});
}

// The Debug window shows what protects a connection when a run makes one, before its frames.
TEST(TlsDebugLogTest, ANewConnectionShowsItsProtocolAndCipher) {
    fixtures::EnsureQtApplication();
    fixtures::DemoDevice device;
    const fixtures::TlsTerminator server(device.Port(), {});
    TSession session(TcpTransport());
    session.TcpTimeoutSettings.SetTls(ClientSettings());
    session.TcpTimeoutSettings.SetRequestTimeout(1000);
    fixtures::RecordingCycleView view;
    bool armed[2] = {false, false};
    int timersMade = 0;
    session.StartCycle(view, {}, [&](std::function<void()>) {
        return std::make_unique<fixtures::ManualTimer>(armed[timersMade++]);
    });
    session.Frames.Log().SetShown(true);
    session.Database.Assign(
        {fixtures::DemoRequest(server.Port(), mbfcReadNHoldingRegister, 100, 2)});
    session.Cycle().RequestAllBtnClick();
    for (int tick = 0; tick < 20 && armed[1]; ++tick)
        session.Cycle().RequestAllTimerTimer();

    const std::deque<QString>& lines = session.Frames.Log().Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].startsWith("<C>") && lines[0].contains("TLSv1."))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("<S>")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("<R>")) << lines[2].toStdString();
}

} // namespace
