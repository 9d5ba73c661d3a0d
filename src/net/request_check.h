// Refuses a request that could not go out as the caller meant it (a URL that is
// not plain http(s), header text that could split or add fields) before any byte
// is sent.
#pragma once

#include "base/result.h"
#include "net/http_error.h"
#include "net/http_request.h"

namespace parlune::net {

Result<void, HttpError> check_request(const Request& request);

}  // namespace parlune::net
