#include "platform/certificate_role.h"

#include <memory>
#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace {

constexpr const char* kRoleOid = "1.3.6.1.4.1.50316.802.1";

std::unique_ptr<X509, decltype(&X509_free)> ReadCertificate(const std::string& file) {
    std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_file(file.c_str(), "r"), BIO_free);
    return {in ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr) : nullptr, X509_free};
}

// The extension's value is a DER UTF8String.
std::string Utf8Value(const ASN1_OCTET_STRING* value) {
    const unsigned char* der = ASN1_STRING_get0_data(value);
    std::unique_ptr<ASN1_UTF8STRING, decltype(&ASN1_UTF8STRING_free)> text(
        d2i_ASN1_UTF8STRING(nullptr, &der, ASN1_STRING_length(value)), ASN1_UTF8STRING_free);
    if (!text)
        return {};
    return {reinterpret_cast<const char*>(ASN1_STRING_get0_data(text.get())),
            static_cast<std::size_t>(ASN1_STRING_length(text.get()))};
}

} // namespace

CertificateRole ReadCertificateRole(const std::string& certFile) {
    const auto certificate = ReadCertificate(certFile);
    if (!certificate)
        return {};
    std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> oid(OBJ_txt2obj(kRoleOid, 1),
                                                                  ASN1_OBJECT_free);
    const int index = X509_get_ext_by_OBJ(certificate.get(), oid.get(), -1);
    if (index < 0)
        return {CertificateRole::Status::NoRole, {}};
    const std::string role =
        Utf8Value(X509_EXTENSION_get_data(X509_get_ext(certificate.get(), index)));
    if (role.empty())
        return {CertificateRole::Status::NoRole, {}};
    return {CertificateRole::Status::Role, role};
}
