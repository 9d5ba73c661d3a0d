// Where the host's model downloads go: the real publisher, unless
// PARLUNE_TEST_MODEL_HOST names a loopback one; PARLUNE_TEST_MODEL_CATALOG may
// name a JSON file giving a generated model's size and digest,
//   {"tiny": {"size": 1234, "sha256": "<64 hex>"}, ...}
#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "local_stt/model_catalog.h"

namespace parlune::host {

// The catalog to use instead of the built-in one, if the environment asks for one.
Result<std::optional<local_stt::ModelCatalog>, std::string> model_catalog_from_environment();

}  // namespace parlune::host
