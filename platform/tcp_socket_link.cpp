#include "platform/tcp_socket_link.h"

#include "platform/socket_wait.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <limits>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what, int error) {
    throw TcpLinkError(what + ": " + std::strerror(error));
}

// A server that reset the connection since the last check refuses the first send: one that
// sent nothing says so.
[[noreturn]] void FailWrite(int error, bool nothingSent) {
    const std::string why = std::string("Write failed: ") + std::strerror(error);
    if (nothingSent)
        throw TcpNothingSentError(why);
    throw TcpLinkError(why);
}

struct PeerAddress {
    sockaddr_storage address{};
    socklen_t size = 0;
};

PeerAddress WithPort(const sockaddr* address, socklen_t size, std::uint16_t port) {
    PeerAddress peer;
    std::memcpy(&peer.address, address, size);
    peer.size = size;
    if (peer.address.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&peer.address)->sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in*>(&peer.address)->sin_port = htons(port);
    return peer;
}

// Every address of `host`: a numeric one (IPv4 or IPv6) as it stands, a host name through the
// resolver in its order ("localhost" may give ::1 before 127.0.0.1). A name it cannot resolve
// says why ("Name or service not known").
std::vector<PeerAddress> Resolve(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (error != 0)
        throw TcpLinkError("Cannot resolve host " + host + ": " + gai_strerror(error));
    std::vector<PeerAddress> peers;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next)
        peers.push_back(WithPort(entry->ai_addr, entry->ai_addrlen, port));
    freeaddrinfo(found);
    if (peers.empty())
        throw TcpLinkError("Cannot resolve host " + host + ": no address");
    return peers;
}

int ConnectError(int socket) {
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size);
    return error;
}

} // namespace

TcpSocketLink::~TcpSocketLink() {
    Disconnect();
}

void TcpSocketLink::Connect(const std::string& host, std::uint16_t port, int timeoutMs) {
    Disconnect();
    const std::vector<PeerAddress> peers = Resolve(host, port);
    int error = 0;
    for (const PeerAddress& peer : peers) {
        error = ConnectTo(peer.address, peer.size, timeoutMs);
        if (error == 0)
            return;
    }
    Fail("Cannot connect to " + host + ":" + std::to_string(port), error);
}

int TcpSocketLink::ConnectTo(const sockaddr_storage& address, socklen_t size, int timeoutMs) {
    socket_ = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return errno; // no IPv6 on this host, say: the next address may still connect
    // Modbus frames are small and answered one by one: send each at once.
    const int on = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), size) == 0)
        return 0;
    int error = errno;
    if (error == EINPROGRESS) {
        // No time-out leaves the limit to the system, as a blocking connect would.
        const bool ready =
            WaitFor(POLLOUT, timeoutMs > 0 ? timeoutMs : std::numeric_limits<int>::max());
        error = ready ? ConnectError(socket_) : ETIMEDOUT;
    }
    if (error != 0)
        Disconnect();
    return error;
}

void TcpSocketLink::Disconnect() {
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
    peerClosed_ = false;
    input_.Clear();
}

void TcpSocketLink::CheckForGracefulDisconnect() {
    if (socket_ < 0)
        throw TcpLinkError("Not connected");
    if (peerClosed_ || !ReadPending())
        throw TcpLinkError("Connection closed gracefully");
}

// One read finds both what is stale and a server that closed its side.
void TcpSocketLink::StartRequest() {
    if (socket_ < 0)
        throw TcpNothingSentError("Not connected");
    Discard();
    if (peerClosed_)
        throw TcpNothingSentError("Connection closed gracefully");
}

void TcpSocketLink::Write(std::span<const std::uint8_t> bytes) {
    if (socket_ < 0)
        throw TcpNothingSentError("Not connected");
    // A frame fits the socket's send buffer; the loop only covers a full buffer.
    constexpr int kWriteTimeoutMs = 10000;
    const std::size_t size = bytes.size();
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0)
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
        else if (errno != EAGAIN && errno != EINTR)
            FailWrite(errno, bytes.size() == size);
        else if (!WaitFor(POLLOUT, kWriteTimeoutMs))
            FailWrite(ETIMEDOUT, bytes.size() == size);
    }
}

bool TcpSocketLink::WaitForData(int timeoutMs) {
    if (socket_ < 0)
        throw TcpLinkError("Not connected");
    if (peerClosed_)
        return false;
    if (WaitFor(POLLIN, timeoutMs))
        return ReadPending();
    return true;
}

std::size_t TcpSocketLink::Take(std::span<std::uint8_t> out) {
    return input_.Take(out);
}

void TcpSocketLink::Discard() {
    input_.Clear();
    if (socket_ < 0 || peerClosed_)
        return;
    std::uint8_t chunk[4096];
    // Bounded: a peer that keeps sending is left for the answer's own wait to judge.
    for (int reads = 0; reads < 64; ++reads) {
        const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
        if (got == 0)
            peerClosed_ = true;
        if (got == 0 || (got < 0 && errno != EINTR))
            return;
    }
}

bool TcpSocketLink::ReadPending() {
    std::uint8_t chunk[4096];
    for (;;) {
        const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
        if (got > 0) {
            input_.Append(std::span(chunk, static_cast<std::size_t>(got)));
            // A short read emptied the socket; the next poll sees anything later.
            if (static_cast<std::size_t>(got) < sizeof chunk)
                return true;
        } else if (got == 0) {
            peerClosed_ = true;
            return false;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return true;
        } else if (errno != EINTR) {
            Fail("Read failed", errno);
        }
    }
}

bool TcpSocketLink::WaitFor(short events, int timeoutMs) {
    return WaitForSocket(socket_, events, timeoutMs);
}
