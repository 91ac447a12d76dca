#include "execution/tls_setup.h"

#include "platform/certificate_role.h"
#include "platform/translation.h"

QString CertificateRoleText(const QString& certFile) {
    if (certFile.isEmpty())
        return {};
    const CertificateRole read = ReadCertificateRole(certFile.toStdString());
    switch (read.status) {
    case CertificateRole::Status::Role:
        return Translate("Role: %1").arg(QString::fromStdString(read.role));
    case CertificateRole::Status::NoRole:
        return Translate("The certificate carries no role");
    case CertificateRole::Status::Unreadable:
        break;
    }
    return Translate("The certificate cannot be read");
}
