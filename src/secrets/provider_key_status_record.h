// Whether the credential store holds a key for one provider, as the settings
// page lists it.
#pragma once

#include "records/record.h"
#include "secrets/provider_id_record.h"

namespace parlune::secrets {

struct ProviderKeyStatus {
  ProviderId provider = ProviderId::openAi;
  bool hasKey = false;

  bool operator==(const ProviderKeyStatus&) const = default;
};
PARLUNE_RECORD(ProviderKeyStatus, provider, hasKey)

}  // namespace parlune::secrets
