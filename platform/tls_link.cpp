#include "platform/tls_link.h"

#include "platform/socket_wait.h"
#include "platform/translation.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw TcpLinkError(what);
}

// OpenSSL's reason for the newest error of this thread.
std::string OpenSslReason() {
    const unsigned long error = ERR_peek_last_error();
    const char* reason = error ? ERR_reason_error_string(error) : nullptr;
    return reason ? reason : "unknown error";
}

int OpenSslReasonCode() {
    return ERR_GET_REASON(ERR_peek_last_error());
}

bool IsAddress(const std::string& host) {
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), address) == 1 ||
           inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// OpenSSL writes to its socket with write(), which raises SIGPIPE on a connection the device
// reset; the program wants the failed write as an error instead.
void IgnoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
    });
}

// What OpenSSL's pass phrase callback needs to ask for the key and to tell why it failed.
struct KeyReading {
    const std::string& file;
    bool asked = false;
    bool declined = false;
};

int PassPhrase(char* buffer, int size, int /*writing*/, void* data) {
    auto& reading = *static_cast<KeyReading*>(data);
    // OpenSSL tries each of its key decoders in turn: a user who declined is not asked again.
    if (reading.declined)
        return -1;
    reading.asked = true;
    std::optional<std::string> phrase = AskPassPhrase(reading.file);
    if (!phrase) {
        reading.declined = true;
        return -1;
    }
    const int length = static_cast<int>(std::min<std::size_t>(phrase->size(), size));
    std::memcpy(buffer, phrase->data(), static_cast<std::size_t>(length));
    // Gone from memory as soon as OpenSSL has decrypted the key with it.
    OPENSSL_cleanse(phrase->data(), phrase->size());
    return length;
}

// Why the file at `path` is not handed to OpenSSL: nothing there, no regular file (opening a
// pipe would wait for its writer), or refused by the system; none when it can be read.
std::optional<QString> UnreadableFile(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? Translate("no such file")
                               : QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        return Translate("it is a folder");
    if (!S_ISREG(status.st_mode))
        return Translate("it is not a regular file (a pipe, a device or a socket)");
    if (::access(path.c_str(), R_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
}

enum class PemContent { Certificate, Key };

// What OpenSSL found wrong in a file it could not read, from the first error it queued (the
// last, "PEM lib", names no fault of the file); the queue is left empty.
QString PemProblem(PemContent content) {
    const unsigned long first = ERR_get_error();
    ERR_clear_error();
    const int library = ERR_GET_LIB(first);
    const int reason = ERR_GET_REASON(first);
    if (library == ERR_LIB_PEM && (reason == PEM_R_BAD_BASE64_DECODE ||
                                   reason == PEM_R_BAD_END_LINE || reason == PEM_R_SHORT_HEADER))
        return Translate("its PEM text is damaged");
    const bool none = (library == ERR_LIB_PEM && reason == PEM_R_NO_START_LINE) ||
                      (library == ERR_LIB_X509 && reason == X509_R_NO_CERTIFICATE_OR_CRL_FOUND) ||
                      (library == ERR_LIB_OSSL_DECODER && reason == ERR_R_UNSUPPORTED);
    if (none && content == PemContent::Key)
        return Translate("no PEM key in it");
    if (none)
        return Translate("no PEM certificate in it");
    const char* said = first != 0 ? ERR_reason_error_string(first) : nullptr;
    return QString::fromLatin1(said ? said : "unknown error");
}

// Reads `path` by `load` (an OpenSSL call on it, true when it read it); `failure` holds the
// path (%1) and why it could not be read (%2).
void ReadPem(const std::string& path, PemContent content, const QString& failure,
             const std::function<bool()>& load) {
    std::optional<QString> problem = UnreadableFile(path);
    if (!problem && load())
        return;
    if (!problem)
        problem = PemProblem(content);
    Fail(failure.arg(QString::fromStdString(path), *problem).toStdString());
}

void TrustDevice(SSL_CTX* context, const TlsSettings& settings) {
    if (!settings.pinnedFile.empty()) {
        // The pinned certificate is the only trust anchor, and a chain may end at it.
        X509_STORE* store = SSL_CTX_get_cert_store(context);
        ReadPem(settings.pinnedFile, PemContent::Certificate,
                Translate("Cannot read the pinned certificate %1: %2"),
                [&] { return X509_STORE_load_file(store, settings.pinnedFile.c_str()) == 1; });
        X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
    } else if (settings.caFile.empty()) {
        Fail("TLS needs a CA file or a pinned certificate to check the device");
    } else {
        ReadPem(settings.caFile, PemContent::Certificate,
                Translate("Cannot read the CA file %1: %2"), [&] {
                    return SSL_CTX_load_verify_locations(context, settings.caFile.c_str(),
                                                         nullptr) == 1;
                });
    }
}

// Why OpenSSL could not take the client key: a pass phrase, a key of another certificate, or
// the file itself.
QString KeyProblem(const KeyReading& reading, const std::string& certFile) {
    if (ERR_GET_LIB(ERR_peek_last_error()) == ERR_LIB_X509 &&
        OpenSslReasonCode() == X509_R_KEY_VALUES_MISMATCH)
        return Translate("it is not the key of %1").arg(QString::fromStdString(certFile));
    if (reading.declined)
        return Translate("it is encrypted and no pass phrase was given");
    if (reading.asked)
        return Translate("wrong pass phrase");
    return PemProblem(PemContent::Key);
}

void ReadClientKey(SSL_CTX* context, const std::string& keyFile, const std::string& certFile) {
    KeyReading reading{keyFile};
    const QString failure = Translate("Cannot read the client key %1: %2");
    if (const std::optional<QString> problem = UnreadableFile(keyFile))
        Fail(failure.arg(QString::fromStdString(keyFile), *problem).toStdString());
    SSL_CTX_set_default_passwd_cb(context, PassPhrase);
    SSL_CTX_set_default_passwd_cb_userdata(context, &reading);
    const int read = SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_set_default_passwd_cb(context, nullptr);
    SSL_CTX_set_default_passwd_cb_userdata(context, nullptr);
    if (read != 1)
        Fail(failure.arg(QString::fromStdString(keyFile), KeyProblem(reading, certFile))
                 .toStdString());
}

void ShowClientCertificate(SSL_CTX* context, const TlsSettings& settings) {
    if (settings.certFile.empty() && settings.keyFile.empty())
        return;
    if (settings.certFile.empty() || settings.keyFile.empty())
        Fail("A client certificate needs both its certificate file and its key file");
    ReadPem(settings.certFile, PemContent::Certificate,
            Translate("Cannot read the client certificate %1: %2"), [&] {
                return SSL_CTX_use_certificate_chain_file(context, settings.certFile.c_str()) == 1;
            });
    ReadClientKey(context, settings.keyFile, settings.certFile);
    if (SSL_CTX_check_private_key(context) != 1)
        Fail("The client key " + settings.keyFile + " is not the key of " + settings.certFile);
}

std::shared_ptr<SSL_CTX> MakeContext(const TlsSettings& settings) {
    ERR_clear_error();
    std::shared_ptr<SSL_CTX> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    if (!context)
        Fail("TLS: " + OpenSslReason());
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context.get(), TLS1_3_VERSION);
    // A device that closes without a TLS goodbye has closed all the same.
    SSL_CTX_set_options(context.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    TrustDevice(context.get(), settings);
    ShowClientCertificate(context.get(), settings);
    return context;
}

// One context per settings while a link holds it: a key's pass phrase is asked once, whichever
// link connects first, and the lanes of devices polled side by side share it. The lock also
// keeps two lanes from asking at the same time.
std::shared_ptr<SSL_CTX> SharedContext(const TlsSettings& settings) {
    static std::mutex mutex;
    static std::vector<std::pair<TlsSettings, std::weak_ptr<SSL_CTX>>> contexts;
    const std::lock_guard lock(mutex);
    std::erase_if(contexts, [](const auto& made) { return made.second.expired(); });
    for (const auto& [madeFor, context] : contexts) {
        if (std::shared_ptr<SSL_CTX> live = context.lock(); live && madeFor == settings)
            return live;
    }
    std::shared_ptr<SSL_CTX> context = MakeContext(settings);
    contexts.emplace_back(settings, context);
    return context;
}

// Why the device's certificate was not taken.
std::string CertificateProblem(long verifyResult, bool pinned, const std::string& host) {
    switch (verifyResult) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return "certificate expired: the device's certificate is past its end date";
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return "certificate not yet valid: the device's certificate starts later";
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return "name mismatch: the device's certificate is not made out to " + host;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return pinned ? "the device's certificate is not the pinned one"
                      : "unknown CA: the device's certificate is not signed by the CA file's";
    default:
        return std::string("the device's certificate was refused: ") +
               X509_verify_cert_error_string(verifyResult);
    }
}

// Why the device ended the connection, from the alert it sent or OpenSSL's error; and whether
// it refused the client's certificate or its absence, so that the connection was never made.
struct Refusal {
    std::string reason;
    bool clientCertificate = false;
};

Refusal RefusalOf(bool showedCertificate) {
    switch (OpenSslReasonCode()) {
    case SSL_R_TLSV13_ALERT_CERTIFICATE_REQUIRED:
        return {"client certificate required: the device asks for one", true};
    case SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE:
        return {showedCertificate
                    ? "handshake refused: " + OpenSslReason()
                    : "handshake refused: the device may require a client certificate",
                true};
    case SSL_R_TLSV1_ALERT_UNKNOWN_CA:
    case SSL_R_SSLV3_ALERT_BAD_CERTIFICATE:
    case SSL_R_SSLV3_ALERT_CERTIFICATE_EXPIRED:
    case SSL_R_SSLV3_ALERT_CERTIFICATE_UNKNOWN:
        return {"handshake refused: the device did not accept the client certificate (" +
                    OpenSslReason() + ")",
                true};
    case SSL_R_UNSUPPORTED_PROTOCOL:
    case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
    case SSL_R_WRONG_SSL_VERSION:
        return {"handshake refused: the device offers neither TLS 1.2 nor TLS 1.3"};
    case 0: // no alert: the connection was reset under OpenSSL
        return {"handshake refused: the device closed the connection"};
    default:
        return {"handshake refused: " + OpenSslReason()};
    }
}

} // namespace

TlsLink::TlsLink(TlsSettings settings) : settings_(std::move(settings)), ssl_(nullptr, SSL_free) {}

TlsLink::~TlsLink() {
    Disconnect();
}

void TlsLink::Connect(const std::string& host, std::uint16_t port, int timeoutMs) {
    Disconnect();
    IgnoreBrokenPipes();
    // Before the clock starts: reading the key may wait for the user's pass phrase.
    if (!context_)
        context_ = SharedContext(settings_);
    // No time-out leaves the limit to the system, as on the plain socket.
    const int limitMs = timeoutMs > 0 ? timeoutMs : std::numeric_limits<int>::max();
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    socket_.Connect(host, port, timeoutMs);
    try {
        Handshake(host, deadline);
    } catch (const TcpLinkError&) {
        Disconnect();
        throw;
    }
}

void TlsLink::Handshake(const std::string& host, Clock::time_point deadline) {
    ssl_.reset(SSL_new(context_.get()));
    if (!ssl_ || SSL_set_fd(ssl_.get(), socket_.Descriptor()) != 1)
        FailWith(OpenSslReason());
    if (settings_.pinnedFile.empty()) {
        X509_VERIFY_PARAM* check = SSL_get0_param(ssl_.get());
        const bool address = IsAddress(host);
        if (!(address ? X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str())
                      : X509_VERIFY_PARAM_set1_host(check, host.c_str(), host.size())))
            FailWith("cannot check the certificate's name against " + host);
        // A device serving several names picks its certificate by the one asked for.
        if (!address)
            SSL_set_tlsext_host_name(ssl_.get(), host.c_str());
    }
    for (;;) {
        ERR_clear_error();
        const int result = SSL_connect(ssl_.get());
        if (result == 1)
            return;
        const TlsWait wait = Await(result, deadline);
        if (wait == TlsWait::TimedOut)
            FailWith("the handshake with " + host + " timed out");
        if (wait == TlsWait::Failed)
            FailWith(HandshakeFailure(host));
    }
}

std::string TlsLink::HandshakeFailure(const std::string& host) const {
    const long verified = SSL_get_verify_result(ssl_.get());
    if (verified != X509_V_OK)
        return CertificateProblem(verified, !settings_.pinnedFile.empty(), host);
    if (peerClosed_ || ERR_peek_last_error() == 0)
        return "handshake refused: the device closed the connection";
    return RefusalOf(!settings_.certFile.empty()).reason;
}

TlsLink::TlsWait TlsLink::Await(int result, Clock::time_point deadline) {
    switch (SSL_get_error(ssl_.get(), result)) {
    case SSL_ERROR_WANT_READ:
        return WaitForSocket(socket_.Descriptor(), POLLIN, MsUntil(deadline)) ? TlsWait::Ready
                                                                              : TlsWait::TimedOut;
    case SSL_ERROR_WANT_WRITE:
        return WaitForSocket(socket_.Descriptor(), POLLOUT, MsUntil(deadline)) ? TlsWait::Ready
                                                                               : TlsWait::TimedOut;
    case SSL_ERROR_ZERO_RETURN:
        peerClosed_ = true;
        return TlsWait::Failed;
    default:
        return TlsWait::Failed;
    }
}

void TlsLink::Disconnect() {
    // A goodbye only on a connection in order; OpenSSL forbids one after a fatal error.
    if (ssl_ && !failure_ && !peerClosed_) {
        ERR_clear_error();
        SSL_shutdown(ssl_.get());
    }
    ssl_.reset();
    socket_.Disconnect();
    peerClosed_ = false;
    failure_.reset();
    setupRefused_ = false;
    input_.Clear();
    ERR_clear_error();
}

void TlsLink::RequireOpen() const {
    if (!ssl_)
        throw TcpLinkError("Not connected");
    if (failure_)
        ThrowFailure();
}

void TlsLink::ThrowFailure() const {
    if (setupRefused_)
        throw TcpSetupRefusedError(*failure_);
    throw TcpLinkError(*failure_);
}

void TlsLink::FailWith(const std::string& what) {
    failure_ = "TLS: " + what;
    ThrowFailure();
}

void TlsLink::FailRefused(const std::string& during) {
    const Refusal refusal = RefusalOf(!settings_.certFile.empty());
    setupRefused_ = refusal.clientCertificate;
    FailWith(during + refusal.reason);
}

void TlsLink::CheckForGracefulDisconnect() {
    RequireOpen();
    if (peerClosed_ || !ReadPending())
        throw TcpLinkError("Connection closed gracefully");
}

void TlsLink::StartRequest() {
    RequireOpen();
    Discard();
    // What the connection showed now, it showed before any byte of the request went out.
    if (failure_ && !setupRefused_)
        throw TcpNothingSentError(*failure_);
    RequireOpen();
    if (peerClosed_)
        throw TcpNothingSentError("Connection closed gracefully");
}

void TlsLink::Write(std::span<const std::uint8_t> bytes) {
    RequireOpen();
    // A frame fits one TLS record; the loop only covers a full socket buffer.
    constexpr int kWriteTimeoutMs = 10000;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    while (!bytes.empty()) {
        ERR_clear_error();
        std::size_t written = 0;
        const int result = SSL_write_ex(ssl_.get(), bytes.data(), bytes.size(), &written);
        if (result == 1) {
            bytes = bytes.subspan(written);
            continue;
        }
        const TlsWait wait = Await(result, deadline);
        if (wait == TlsWait::TimedOut)
            FailWith("write timed out");
        if (wait == TlsWait::Failed)
            FailRefused("write failed: ");
    }
}

bool TlsLink::WaitForData(int timeoutMs) {
    RequireOpen();
    if (peerClosed_)
        return false;
    // OpenSSL may hold decrypted bytes that the socket no longer shows.
    if (SSL_pending(ssl_.get()) > 0 || WaitForSocket(socket_.Descriptor(), POLLIN, timeoutMs))
        return ReadPending();
    return true;
}

bool TlsLink::ReadPending() {
    std::uint8_t chunk[4096];
    for (;;) {
        ERR_clear_error();
        std::size_t got = 0;
        if (SSL_read_ex(ssl_.get(), chunk, sizeof chunk, &got) == 1) {
            input_.Append(std::span(chunk, got));
            // Bounded: a short read with nothing left in OpenSSL emptied the connection.
            if (got < sizeof chunk && SSL_pending(ssl_.get()) == 0)
                return true;
            continue;
        }
        switch (SSL_get_error(ssl_.get(), 0)) {
        case SSL_ERROR_WANT_READ:
        case SSL_ERROR_WANT_WRITE:
            return true;
        case SSL_ERROR_ZERO_RETURN:
            peerClosed_ = true;
            return false;
        default:
            FailRefused("");
        }
    }
}

void TlsLink::Discard() {
    input_.Clear();
    if (!ssl_ || failure_ || peerClosed_)
        return;
    // A failure found here is kept for the next check, wait or write to report.
    try {
        for (int reads = 0; reads < 64 && ReadPending() && input_.Size() > 0; ++reads)
            input_.Clear();
    } catch (const TcpLinkError&) {
    }
    input_.Clear();
}

std::string TlsLink::SessionText() const {
    if (!ssl_)
        return {};
    return std::string(SSL_get_version(ssl_.get())) + ", " + SSL_get_cipher_name(ssl_.get());
}
