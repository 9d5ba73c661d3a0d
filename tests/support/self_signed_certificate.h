// A fresh self-signed certificate for 127.0.0.1, localhost and any further host
// names, so tests can run a real TLS peer that a client trusts through its PEM
// text alone.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>
#include <vector>

namespace parlune::test {

class SelfSignedCertificate {
 public:
  explicit SelfSignedCertificate(const std::vector<std::string>& names = {});
  ~SelfSignedCertificate();
  SelfSignedCertificate(const SelfSignedCertificate&) = delete;
  SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

  X509* certificate() const { return certificate_; }
  EVP_PKEY* key() const { return key_; }
  const std::string& pem() const { return pem_; }

 private:
  EVP_PKEY* key_ = nullptr;
  X509* certificate_ = nullptr;
  std::string pem_;
};

}  // namespace parlune::test
