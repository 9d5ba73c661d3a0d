#include "net/request_check.h"

#include <optional>
#include <string>
#include <string_view>

#include "net/url.h"

namespace parlune::net {

namespace {

// RFC 9110 token characters.
bool is_token(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

HttpError invalid(std::string message) { return HttpError{HttpErrorKind::InvalidRequest, std::move(message)}; }

Result<Url, HttpError> check_url(const std::string& url) {
  // A client sends to the same endpoint again and again, and reading a URL costs
  // more than the rest of a request's set-up: the last URL this thread found
  // fit is kept with its reading, unless it names a user or password.
  struct Checked {
    std::string text;
    Url url;
  };
  thread_local std::optional<Checked> last;
  if (last && last->text == url) return last->url;
  auto parsed = parse_url(url);
  if (!parsed) return unexpected(invalid("invalid URL"));
  if (parsed->scheme != "http" && parsed->scheme != "https") {
    return unexpected(invalid("URL scheme is not http or https"));
  }
  if (!parsed->user && !parsed->password) last = Checked{url, *parsed};
  return std::move(*parsed);
}

}  // namespace

Result<Url, HttpError> check_request(const Request& request) {
  auto url = check_url(request.url);
  if (!url) return url;
  for (const auto& [name, value] : request.headers) {
    // The name is echoed only once it is known to be a plain token; a value never is.
    if (!is_token(name)) return unexpected(invalid("invalid header name"));
    if (!is_header_value(value)) return unexpected(invalid("invalid value in header " + name));
  }
  if (const auto* form = std::get_if<MultipartForm>(&request.body)) {
    // The transport escapes quotes and line breaks in names, but a NUL would cut them short.
    auto has_nul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
    for (std::size_t index = 0; index < form->parts.size(); ++index) {
      const auto& part = form->parts[index];
      const auto* file = std::get_if<FormFile>(&part);
      bool bad_name = file ? has_nul(file->name) || has_nul(file->file_name) : has_nul(std::get<FormField>(part).name);
      if (bad_name) return unexpected(invalid("invalid name in form part " + std::to_string(index)));
      if (file && !is_header_value(file->content_type)) {
        return unexpected(invalid("invalid content type in form part " + std::to_string(index)));
      }
    }
  }
  return url;
}

}  // namespace parlune::net
