#pragma once

#include <string>

// The role a client certificate gives its holder in Modbus over TLS: the UTF-8 string of its
// extension 1.3.6.1.4.1.50316.802.1, which the device maps to what the client may do.
struct CertificateRole {
    enum class Status { Role, NoRole, Unreadable };
    Status status = Status::Unreadable;
    std::string role;
};

CertificateRole ReadCertificateRole(const std::string& certFile);
