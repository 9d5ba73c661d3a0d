/*
 * Creates a P-256 key and a certificate signed with that same key, and keeps the certificate's PEM
 * text beside them. The constructor fills in the fields and extensions, signs, then exports. The
 * object owns both OpenSSL handles until its destructor, so pointers from its accessors must not
 * outlive it.
 */
#include "support/self_signed_certificate.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace parlune::test {

namespace {

void require(bool ok, const char* step) {
  if (!ok) throw std::runtime_error(std::string("self-signed certificate: ") + step);
}

void add_extension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Issuer and subject are the same certificate, as it signs itself.
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  require(extension != nullptr, "extension");
  X509_add_ext(certificate, extension, -1);
  // `X509_add_ext` stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(extension);
}

}  // namespace

SelfSignedCertificate::SelfSignedCertificate(const std::vector<std::string>& names) {
  key_ = EVP_EC_gen("P-256");
  require(key_ != nullptr, "key");
  certificate_ = X509_new();
  require(certificate_ != nullptr, "certificate");
  // The field counts from 0, so 2 means version 3, the one that allows extensions.
  X509_set_version(certificate_, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate_), 1);
  // Valid from an hour ago, which tolerates a clock running slightly behind, until a day from now.
  X509_gmtime_adj(X509_getm_notBefore(certificate_), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate_), 24 * 3600);
  X509_set_pubkey(certificate_, key_);
  X509_NAME* name = X509_get_subject_name(certificate_);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(certificate_, name);
  add_extension(certificate_, NID_basic_constraints, "critical,CA:TRUE");
  std::string alternatives = "IP:127.0.0.1,DNS:localhost";
  for (const auto& name : names) alternatives += ",DNS:" + name;
  add_extension(certificate_, NID_subject_alt_name, alternatives.c_str());
  // Signing comes last because the signature covers everything set above.
  require(X509_sign(certificate_, key_, EVP_sha256()) > 0, "signature");

  BIO* out = BIO_new(BIO_s_mem());
  require(out != nullptr && PEM_write_bio_X509(out, certificate_) == 1, "PEM");
  char* data = nullptr;
  long length = BIO_get_mem_data(out, &data);
  // `data` points into the BIO's own memory, so the text is copied before the BIO is freed.
  pem_.assign(data, static_cast<std::size_t>(length));
  BIO_free(out);
}

SelfSignedCertificate::~SelfSignedCertificate() {
  X509_free(certificate_);
  EVP_PKEY_free(key_);
}

}  // namespace parlune::test
