#include "lib/uuid.h"

#include <uuid/uuid.h>

namespace parlune::lib {

std::string new_uuid_v4() {
  uuid_t bytes;
  uuid_generate_random(bytes);
  char text[37];
  uuid_unparse_lower(bytes, text);
  return std::string(text, 36);
}

}  // namespace parlune::lib
