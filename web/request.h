// One CGI request: its parameters, its upload, where the browser says it comes from and whether it
// carries the token of the operator's login.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace qm {

/// The largest form is an upload of a key or a certificate, a few kilobytes.
constexpr std::size_t REQUEST_LIMIT_BYTES = 262144;

struct FormField {
  std::string name;
  std::string value;
  /// Only an uploaded file has one.
  std::optional<std::string> file_name;
};
using FormFields = std::vector<FormField>;

/// The fields of a query or of a form without files.
FormFields parse_urlencoded(std::string_view text);

/// The fields of a posted form; nothing when it is cut short. Other content has no fields.
std::optional<FormFields> parse_form(std::string_view content_type, std::string_view body);

/// The request's headers Sec-Fetch-Site, Origin, Referer and Accept.
struct BrowserMarks {
  std::string_view fetch_site;
  std::string_view origin;
  std::string_view referer;
  std::string_view accept;
};

/// Whether the first of the three sources that is there names another site than `host`, or a
/// browser names none at all. A neighbour in the mesh's domain is another site.
bool is_foreign(const BrowserMarks& marks, std::string_view host);

/// The parameter that carries the login's token in a form or a query.
constexpr std::string_view TOKEN_PARAMETER = "token";

/// Whether `given` is the login's `token`; never without a login. A wrong text of the token's
/// length takes as long as the right one, so that the time of a refusal tells nothing of the token.
bool is_token_of(std::string_view given, std::string_view token);

/// Of the "NAME=value" settings, those of the variables that the pages, the node's library and the
/// programs that they start read; the request's address, its query and the address of the page
/// that the browser comes from without the login's token. Neither the token's own variable nor
/// the session's cookie is among them.
Strings kept_environment(const Strings& settings);

/// Takes the login's token from this program's environment, where the framework's adapter puts it,
/// and leaves this program, and so every program that it starts, only the kept environment, so
/// that none learns the login. Called once, first: the request's parameters are read from what it
/// took.
void take_session_token();

/// The token of the operator's login, which the pages put into their forms and action links; empty
/// without a login, as on a public page that nobody logged in to asks for.
const std::string& session_token();

struct Request {
  /// The path elements behind the page's own.
  Strings arguments;
  /// Those of the query, then those of the form.
  FormFields fields;
  bool foreign = false;
  /// Another site cannot know the token, so only a request that has it may change something.
  bool has_session_token = false;

  const FormField* find(std::string_view name) const;
  bool has(std::string_view name) const { return find(name) != nullptr; }

  /// Empty for a parameter that is not given, or is given as a file: that may hold any bytes.
  std::string_view get(std::string_view name) const;
};

/// A request with these fields. Nothing when it is malformed, or has a zero byte outside a file,
/// which no program could take as an argument.
std::optional<Request> parse_request(std::string_view query, std::string_view content_type,
                                     std::string_view body);

/// The request in this program's environment and input. Nothing, too, when it is too large.
std::optional<Request> read_request(Strings arguments);

/// The request without its parameters. Anyone may ask for a public page, and a form of many tiny
/// fields would take many times its size in memory.
Request read_bare_request(Strings arguments);

}  // namespace qm
