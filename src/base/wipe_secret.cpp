#include "base/wipe_secret.h"

#include <openssl/crypto.h>

namespace parlune::base {

void wipe_secret(char* data, std::size_t size) {
  if (size > 0) OPENSSL_cleanse(data, size);
}

void wipe_secret(std::string& text) {
  text.resize(text.capacity());  // never reallocates: the buffer is already that large
  wipe_secret(text.data(), text.size());
  text.clear();
}

}  // namespace parlune::base
