// Refuses a request that could not go out as the caller meant it (a URL that is
// not plain http(s), header text that could split or add fields) before any byte
// is sent.
#pragma once

#include "base/result.h"
#include "net/http_error.h"
#include "net/http_request.h"
#include "net/url.h"

namespace parlune::net {

// The request's URL as parsed, once it is fit to go out.
Result<Url, HttpError> check_request(const Request& request);

}  // namespace parlune::net
