/*
 * Supplies the catalog of model files and builds their download addresses. Callers get a shared,
 * immutable catalog, so one they already hold stays valid when a test swaps in another.
 */
#include "local_stt/model_catalog.h"

#include <mutex>

namespace parlune::local_stt {

namespace {

std::shared_ptr<const ModelCatalog> builtin_catalog() {
  // Built once, on first use. The files stand in the enum's order, because file() uses the enum
  // value as the index.
  static const auto catalog = std::make_shared<const ModelCatalog>(ModelCatalog{
      .origin = "https://huggingface.co",
      .owner = "ggerganov",
      .revision = "5359861c739e955e79d9a303bcbc70fb988958b1",
      .files = {{
          {"ggml-tiny-q5_1.bin", 32'152'673, "818710568da3ca15689e31a743197b520007872ff9576237bda97bd1b469c3d7"},
          {"ggml-base-q5_1.bin", 59'707'625, "422f1ae452ade6f30a004d7e5c6a43195e4433bc370bf23fac9cc591f01a8898"},
          {"ggml-small-q5_1.bin", 190'085'487, "ae85e4a935d7a567bd102fe55afc16bb595bdb618e11b2fc7591bc08120411bb"},
      }},
  });
  return catalog;
}

#ifdef PARLUNE_TESTING
std::mutex override_mutex;
std::shared_ptr<const ModelCatalog> override_catalog;
#endif

}  // namespace

std::string ModelCatalog::download_url(LocalWhisperModel model) const {
  return origin + "/" + owner + "/whisper.cpp/resolve/" + revision + "/" + file(model).file_name;
}

std::shared_ptr<const ModelCatalog> model_catalog() {
#ifdef PARLUNE_TESTING
  // Guards the pointer while it is copied; the catalog behind it is const and needs no lock.
  std::lock_guard lock(override_mutex);
  if (override_catalog) return override_catalog;
#endif
  return builtin_catalog();
}

#ifdef PARLUNE_TESTING
ScopedModelCatalog::ScopedModelCatalog(ModelCatalog catalog) {
  std::lock_guard lock(override_mutex);
  override_catalog = std::make_shared<const ModelCatalog>(std::move(catalog));
}

ScopedModelCatalog::~ScopedModelCatalog() {
  std::lock_guard lock(override_mutex);
  // Returns to the built-in catalog, not to an outer override, so these scopes do not nest.
  override_catalog.reset();
}
#endif

}  // namespace parlune::local_stt
