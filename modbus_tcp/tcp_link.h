#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

// A failing connection: refused, timed out, closed by the server, a socket error.
class TcpLinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The connection failed before any byte of the request went out: found closed or reset just
// before the request, or a write that sent nothing. The device cannot have had the request.
class TcpNothingSentError : public TcpLinkError {
public:
    using TcpLinkError::TcpLinkError;
};

// The device ended a connection it had not yet accepted: a TLS 1.3 device judges the client's
// certificate after the client's part of the handshake, so its refusal comes instead of the
// first answer. Nothing reached the device.
class TcpSetupRefusedError : public TcpNothingSentError {
public:
    using TcpNothingSentError::TcpNothingSentError;
};

// The TCP connection under the Modbus client. Every failure throws TcpLinkError.
class TcpLink {
public:
    virtual ~TcpLink() = default;

    // Opens a connection to host:port within timeoutMs milliseconds.
    virtual void Connect(const std::string& host, std::uint16_t port, int timeoutMs) = 0;
    virtual bool Connected() const = 0;
    // Closes the connection; harmless when it is closed.
    virtual void Disconnect() = 0;
    // Throws when there is no open connection or the server has closed it.
    virtual void CheckForGracefulDisconnect() = 0;
    // Writes all bytes at once, unbuffered. A failure throws TcpNothingSentError only when it
    // certainly sent nothing.
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;
    // Waits up to timeoutMs for data and keeps what arrived. Returns false once the server
    // has closed its side in an orderly way, so no more data can come.
    virtual bool WaitForData(int timeoutMs) = 0;
    // Received bytes not yet taken.
    virtual std::size_t Available() const = 0;
    // Takes up to out.size() received bytes; returns how many.
    virtual std::size_t Take(std::span<std::uint8_t> out) = 0;
    // Drops every received byte not yet taken, also what the connection holds but has not
    // been read yet; a failing connection shows at the next check or wait, not here.
    virtual void Discard() = 0;
    // Before a request is written: what arrived since the last answer (a late answer, a device
    // that talks first) is dropped, and a connection that is gone throws as
    // CheckForGracefulDisconnect does (a link on a socket throws TcpNothingSentError then). A
    // link on a socket reads it once at most.
    virtual void StartRequest() {
        CheckForGracefulDisconnect();
        Discard();
    }
    // What protects the open connection, to show on connect ("TLSv1.3, TLS_AES_256_GCM_SHA384");
    // empty for plain TCP.
    virtual std::string SessionText() const { return {}; }
};
