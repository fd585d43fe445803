#include "web/request.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "runtime/descriptor.h"
#include "runtime/environment.h"

namespace qm {
namespace {

constexpr const char* SESSION_TOKEN_VARIABLE = "QM_WEB_SESSION_TOKEN";

/// What the pages, the node's library and the programs that they run read: the search path, the
/// installation root, the time zone, the language and the trace switch, and of the request what the
/// pages read of it. Whatever else the web server or the framework set stays behind, the session's
/// cookie among it.
constexpr std::string_view KEPT_VARIABLES =
    "PATH IPKG_INSTROOT TZ LANG LC_ALL LC_CTYPE LC_MESSAGES QM_DEBUG QM_WEB_LANGUAGE "
    "CONTENT_LENGTH CONTENT_TYPE HTTP_ACCEPT HTTP_HOST HTTP_ORIGIN HTTP_SEC_FETCH_SITE PATH_INFO "
    "SCRIPT_NAME";
/// Those that hold an address, or the query of one: an action link brings the token in its query,
/// and a browser names the page that it comes from, with that query, as the next request's source.
constexpr std::string_view ADDRESS_VARIABLES = "QUERY_STRING REQUEST_URI HTTP_REFERER";

std::string& stored_session_token() {
  static std::string token;
  return token;
}

/// The query as the browser sent it, token and all.
std::string& stored_query() {
  static std::string query;
  return query;
}

std::string percent_decode(std::string_view text) {
  std::string decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::string digits(text.substr(at + 1, 2));
    if (text[at] == '%' && digits.size() == 2 && consists_of(digits, HEX_DIGITS)) {
      decoded += static_cast<char>(std::strtol(digits.c_str(), nullptr, 16));
      at += 2;
    } else {
      decoded += text[at] == '+' ? ' ' : text[at];
    }
  }
  return decoded;
}

FormField parse_part(std::string_view part) {
  const auto headers = before(part, "\r\n\r\n");
  FormField field{std::string(before(after(headers, "; name=\""), "\"")),
                  std::string(after(part, "\r\n\r\n")), std::nullopt};
  constexpr std::string_view FILE_NAME = "; filename=\"";
  if (contains(headers, FILE_NAME)) field.file_name = before(after(headers, FILE_NAME), "\"");
  return field;
}

std::optional<FormFields> parse_multipart(std::string_view boundary, std::string_view body) {
  const auto delimiter = concat({"\r\n--", boundary});
  FormFields fields;
  // The first delimiter may stand at the very beginning, without its line end.
  auto rest = after(body, std::string_view(delimiter).substr(2));
  for (; !starts_with(rest, "--"); rest = after(rest, delimiter)) {
    if (!contains(rest, delimiter)) return std::nullopt;
    fields.push_back(parse_part(before(rest, delimiter)));
  }
  return fields;
}

/// Takes in the whole of a body that is too large, too: its sender waits for that before it
/// listens.
std::optional<std::string> read_body() {
  const auto length = parse_integer(environment_value("CONTENT_LENGTH")).value_or(0);
  std::string body;
  std::int64_t received = 0;
  for (std::string piece; received < length && read_some(STDIN_FILENO, piece); piece.clear()) {
    received += static_cast<std::int64_t>(piece.size());
    if (body.size() <= REQUEST_LIMIT_BYTES) body += piece;
  }
  if (received < length || body.size() > REQUEST_LIMIT_BYTES) return std::nullopt;
  return body;
}

/// The pieces of a query but the login's token.
std::string without_token(std::string_view query) {
  Strings kept;
  for (const auto& pair : split_words(query, "&")) {
    if (percent_decode(before(pair, "=")) != TOKEN_PARAMETER) kept.push_back(pair);
  }
  return join(kept, "&");
}

/// The address, or the bare query, without the login's token; the rest as it was.
std::string address_without_token(std::string_view name, std::string_view address) {
  if (name == "QUERY_STRING") return without_token(address);
  if (!contains(address, "?")) return std::string(address);
  const auto query = without_token(after(address, "?"));
  return query.empty() ? std::string(before(address, "?"))
                       : concat({before(address, "?"), "?", query});
}

/// Replaces this program's environment. The kernel shows everyone of our user the strings that
/// this program started with, in /proc/<pid>/environ, whatever became of its variables since: so
/// those strings are cleared where they lie.
void replace_environment(const Strings& settings) {
  for (char** setting = environ; *setting != nullptr; ++setting) {
    std::memset(*setting, 0, std::strlen(*setting));
  }
  ::clearenv();
  for (const auto& setting : settings) {
    ::setenv(std::string(before(setting, "=")).c_str(), std::string(after(setting, "=")).c_str(),
             1);
  }
}

}  // namespace

FormFields parse_urlencoded(std::string_view text) {
  FormFields fields;
  for (const auto& pair : split_words(text, "&")) {
    fields.push_back(
        {percent_decode(before(pair, "=")), percent_decode(after(pair, "=")), std::nullopt});
  }
  return fields;
}

std::optional<FormFields> parse_form(std::string_view content_type, std::string_view body) {
  if (starts_with(content_type, "multipart/form-data")) {
    return parse_multipart(trim(before(after(content_type, "boundary="), ";"), "\" "), body);
  }
  const bool is_form = starts_with(content_type, "application/x-www-form-urlencoded");
  return parse_urlencoded(is_form ? body : "");
}

bool is_foreign(const BrowserMarks& marks, std::string_view host) {
  if (!marks.fetch_site.empty()) return !is_in_list(marks.fetch_site, "same-origin none");
  const auto source = marks.origin.empty() ? marks.referer : marks.origin;
  // Over plain HTTP, a link on another site can have the browser send no source. Our own links and
  // forms always bring one, and a script's client does not ask for HTML.
  if (source.empty()) return contains(marks.accept, "text/html");
  return before(after(source, "://"), "/") != host;
}

bool is_token_of(std::string_view given, std::string_view token) {
  if (token.empty() || given.size() != token.size()) return false;
  unsigned char difference = 0;
  for (std::size_t at = 0; at < token.size(); ++at) {
    difference |= static_cast<unsigned char>(given[at] ^ token[at]);
  }
  return difference == 0;
}

Strings kept_environment(const Strings& settings) {
  Strings kept;
  for (const auto& setting : settings) {
    const auto name = before(setting, "=");
    if (is_in_list(name, KEPT_VARIABLES)) {
      kept.push_back(setting);
    } else if (is_in_list(name, ADDRESS_VARIABLES)) {
      kept.push_back(concat({name, "=", address_without_token(name, after(setting, "="))}));
    }
  }
  return kept;
}

void take_session_token() {
  stored_session_token() = environment_value(SESSION_TOKEN_VARIABLE);
  stored_query() = environment_value("QUERY_STRING");
  Strings settings;
  for (char** setting = environ; *setting != nullptr; ++setting) settings.emplace_back(*setting);
  replace_environment(kept_environment(settings));
}

const std::string& session_token() { return stored_session_token(); }

const FormField* Request::find(std::string_view name) const {
  for (const auto& field : fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

std::string_view Request::get(std::string_view name) const {
  const auto* field = find(name);
  return field != nullptr && !field->file_name ? field->value : std::string_view();
}

std::optional<Request> parse_request(std::string_view query, std::string_view content_type,
                                     std::string_view body) {
  auto posted = parse_form(content_type, body);
  if (!posted) return std::nullopt;
  Request request{{}, parse_urlencoded(query)};
  for (auto& field : *posted) request.fields.push_back(std::move(field));
  for (const auto& field : request.fields) {
    if (!field.file_name && field.value.find('\0') != std::string::npos) return std::nullopt;
  }
  return request;
}

std::optional<Request> read_request(Strings arguments) {
  const auto body = read_body();
  if (!body) return std::nullopt;
  auto request = parse_request(stored_query(), environment_value("CONTENT_TYPE"), *body);
  if (!request) return std::nullopt;
  request->arguments = std::move(arguments);
  const BrowserMarks marks{environment_value("HTTP_SEC_FETCH_SITE"),
                           environment_value("HTTP_ORIGIN"), environment_value("HTTP_REFERER"),
                           environment_value("HTTP_ACCEPT")};
  request->foreign = is_foreign(marks, environment_value("HTTP_HOST"));
  request->has_session_token = is_token_of(request->get(TOKEN_PARAMETER), session_token());
  return request;
}

Request read_bare_request(Strings arguments) {
  read_body();
  return {std::move(arguments), {}, false, false};
}

}  // namespace qm
