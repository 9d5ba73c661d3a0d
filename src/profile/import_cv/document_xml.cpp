#include "profile/import_cv/document_xml.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <optional>

namespace parlune::profile {
namespace {

struct Walk {
  XML_Parser parser = nullptr;
  std::string text;
  bool in_text = false;
  bool before_text_start = false;  // in_text before the latest t start, for <w:t/>
  bool in_cdata = false;
  std::string refusal;  // set when the walk stopped the parser itself
};

// Names as written, prefix included: "t" or "w:t".
bool is_element(std::string_view written, std::string_view local) {
  return written == local || (written.starts_with("w:") && written.substr(2) == local);
}

void on_start(void* data, const XML_Char* name, const XML_Char**) {
  auto& walk = *static_cast<Walk*>(data);
  if (is_element(name, "t")) {
    walk.before_text_start = walk.in_text;
    walk.in_text = true;
  }
}

void on_end(void* data, const XML_Char* name) {
  auto& walk = *static_cast<Walk*>(data);
  // An empty element's end comes with no bytes of its own: <w:p/> is not <w:p></w:p>.
  const bool empty_element = XML_GetCurrentByteCount(walk.parser) == 0;
  if (empty_element) {
    if (is_element(name, "br")) walk.text += '\n';
    if (is_element(name, "tab")) walk.text += '\t';
    if (is_element(name, "t")) walk.in_text = walk.before_text_start;
    return;
  }
  if (is_element(name, "t")) walk.in_text = false;
  if (is_element(name, "p")) walk.text += '\n';
}

void on_characters(void* data, const XML_Char* characters, int length) {
  auto& walk = *static_cast<Walk*>(data);
  if (walk.in_text && !walk.in_cdata) walk.text.append(characters, static_cast<std::size_t>(length));
}

void on_cdata_start(void* data) { static_cast<Walk*>(data)->in_cdata = true; }
void on_cdata_end(void* data) { static_cast<Walk*>(data)->in_cdata = false; }

// Office Open XML forbids DTDs in its parts; refusing them also rules out entity expansion.
void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  auto& walk = *static_cast<Walk*>(data);
  walk.refusal = "document type declarations are not allowed";
  XML_StopParser(walk.parser, XML_FALSE);
}

bool starts_name(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}
bool continues_name(unsigned char c) { return starts_name(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Word can leave HTML's named references (&nbsp;) in a document, which XML does
// not define; each one is kept as written by escaping its "&" before the parse.
// The five that XML defines and character references stay references; an "&"
// that starts no reference stays an error.
std::optional<std::string> with_undefined_references_kept(std::string_view xml) {
  static constexpr std::string_view kDefined[] = {"amp", "lt", "gt", "quot", "apos"};
  std::optional<std::string> kept;
  std::size_t copied = 0;
  for (std::size_t at = xml.find('&'); at != std::string_view::npos; at = xml.find('&', at + 1)) {
    std::size_t end = at + 1;
    if (end == xml.size() || !starts_name(static_cast<unsigned char>(xml[end]))) continue;
    while (end < xml.size() && continues_name(static_cast<unsigned char>(xml[end]))) ++end;
    if (end == xml.size() || xml[end] != ';') continue;
    const auto name = xml.substr(at + 1, end - at - 1);
    if (std::find(std::begin(kDefined), std::end(kDefined), name) != std::end(kDefined)) continue;
    if (!kept) kept.emplace().reserve(xml.size() + 64);
    kept->append(xml.substr(copied, at + 1 - copied));
    kept->append("amp;");
    copied = at + 1;
  }
  if (kept) kept->append(xml.substr(copied));
  return kept;
}

lib::AppError xml_error(std::string details) {
  return lib::detailed_error(lib::ErrorKind::ParseFailed, "error.xml_parse_error", std::move(details));
}

}  // namespace

Result<std::string, lib::AppError> document_xml_text(std::string_view given) {
  const auto kept = with_undefined_references_kept(given);
  const std::string_view xml = kept ? std::string_view(*kept) : given;
  if (xml.size() > static_cast<std::size_t>(INT_MAX)) return unexpected(xml_error("document is too large"));
  const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr), &XML_ParserFree);
  if (!parser) return unexpected(xml_error("out of memory"));
  Walk walk;
  walk.parser = parser.get();
  XML_SetUserData(parser.get(), &walk);
  XML_SetElementHandler(parser.get(), on_start, on_end);
  XML_SetCharacterDataHandler(parser.get(), on_characters);
  XML_SetCdataSectionHandler(parser.get(), on_cdata_start, on_cdata_end);
  XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);
  if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK) {
    if (!walk.refusal.empty()) return unexpected(xml_error(walk.refusal));
    return unexpected(xml_error(std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line " +
                                std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", column " +
                                std::to_string(XML_GetCurrentColumnNumber(parser.get()))));
  }
  return std::move(walk.text);
}

}  // namespace parlune::profile
