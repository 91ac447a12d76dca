#pragma once

#include <QString>

// The role line of the TCP setup dialog for the client certificate `certFile`, translated:
// "Role: Operator", or why there is none; empty without a certificate.
QString CertificateRoleText(const QString& certFile);
