/*
 * Both model-list paths share one route whose handler reads the atomics per request, so a changed
 * status applies at once.
 */
#include "support/key_provider.h"

namespace parlune::test {

KeyProvider::KeyProvider() {
  peer_.get("(/openai)?/v1/models", [this](const PeerRequest&, httplib::Response& response) {
    if (silent_.load()) peer_.hold();
    response.status = status_.load();
    response.set_content(R"({"object":"list","data":[]})", "application/json");
  });
}

}  // namespace parlune::test
