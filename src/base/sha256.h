// An incremental SHA-256 digest, for data that arrives or is read piece by piece.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace parlune::base {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes);
  // 64 lowercase hexadecimal characters; the digest cannot be updated afterwards.
  std::string hex_digest();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace parlune::base
