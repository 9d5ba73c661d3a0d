// The tiny random-weight Whisper model the test build generates, and a model
// catalog that publishes it as the "tiny" model.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "local_stt/model_catalog.h"

namespace parlune::test {

const std::filesystem::path& tiny_whisper_model_file();
std::string tiny_whisper_model_bytes();

// The built-in catalog with `origin` as publisher and the generated model's
// size and digest in place of the tiny model's.
local_stt::ModelCatalog tiny_model_catalog(std::string origin = "http://127.0.0.1:9");

}  // namespace parlune::test
