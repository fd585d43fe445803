// Web requests, which anyone in the mesh can send to the public pages. An input is a query, a
// content type and a body, the first two as lines.
#include <iconv.h>

#include "network/json.h"
#include "tests/fuzz/target.h"
#include "web/html.h"
#include "web/input.h"
#include "web/request.h"
#include "web/response.h"
#include "web/service_forms.h"

namespace qm {
namespace {

/// What passes a check becomes a program's argument, or part of a setting.
void check_parameter(std::string_view value) {
  REQUIRE(!contains(value, {"", 1}));
  if (const auto host = parse_hostname_string(value)) REQUIRE(is_alphanumeric(*host, ".:-"));
  if (const auto port = parse_number_string(value)) REQUIRE(consists_of(*port, DIGITS));
  if (const auto id = parse_node_id(value)) {
    REQUIRE(consists_of(*id, "0123456789.") && parse_node_id("192.168." + *id) == id);
  }
  for (const auto& name : parse_module_names(value)) {
    REQUIRE(is_alphanumeric(name, "-") && name.front() != '-');
  }
}

/// Whether the system's own converter takes the text as UTF-8, which it reads strictly.
bool is_utf8(std::string_view text) {
  static const iconv_t converter = ::iconv_open("UTF-32LE", "UTF-8");
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::string in(text);
  std::string out(4 * text.size() + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size();
  std::size_t room = out.size();
  return ::iconv(converter, &from, &left, &to, &room) != static_cast<std::size_t>(-1) && left == 0;
}

/// What the JSON answers and the status dump quote, a strict parser takes whole, with nothing lost
/// but the bytes that are no UTF-8; what a terminal shows moves no cursor on any console.
void check_text(std::string_view text) {
  const auto valid = with_valid_utf8(text);
  REQUIRE(is_utf8(valid) && (valid == text) == is_utf8(text));
  // The reader's text ends at a NUL, which the quoting keeps.
  const auto parsed = Json::parse(json_quote(text));
  REQUIRE(parsed.is_string() && parsed.text() == valid.substr(0, valid.find('\0')));
  const auto shown = printable(text);
  REQUIRE(is_utf8(shown) && !has_control_characters(shown));
  // U+0080 to U+009F, the C1 controls.
  for (auto at = shown.find('\xc2'); at != std::string::npos; at = shown.find('\xc2', at + 1)) {
    REQUIRE(static_cast<unsigned char>(shown[at + 1]) >= 0xa0);
  }
}

/// Whatever is sent back can open neither an element, nor an attribute, nor a header.
void check_echo(std::string_view text) {
  REQUIRE(html_escape(text).find_first_of("<>\"'") == std::string::npos);
  const auto line_count = [](std::string_view file_name) {
    return split_words(download("text/plain", file_name, "").headers, "\r\n").size();
  };
  REQUIRE(line_count(text) == line_count("plain"));
}

/// A key is of no use unless every byte arrives, and no content may pass for a further field.
void check_upload_arrives_whole(std::string_view file) {
  if (contains(concat({"\r\n", file}), "\r\n--XY")) return;
  const auto body =
      concat({"--XY\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.key\"\r\n\r\n",
              file, "\r\n--XY--\r\n"});
  constexpr std::string_view TYPE = "multipart/form-data; boundary=XY";
  const auto fields = parse_form(TYPE, body).value();
  REQUIRE(fields.size() == 1 && fields[0].name == "f" && fields[0].file_name == "a.key");
  REQUIRE(fields[0].value == file);
  REQUIRE(!parse_form(TYPE, std::string_view(body).substr(0, body.size() - 3 - file.size() % 16)));
}

/// Only the very token opens the door, and without a login nothing does.
void check_token(std::string_view given) {
  constexpr std::string_view TOKEN = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
  REQUIRE(!is_token_of(given, ""));
  REQUIRE(is_token_of(given, TOKEN) == (given == TOKEN));
  REQUIRE(given.empty() || is_token_of(given, given));
}

}  // namespace

void fuzz(std::string_view input) {
  check_text(input);
  check_echo(input);
  check_upload_arrives_whole(input);

  const auto query = take_line(input);
  const auto content_type = take_line(input);
  const auto request = parse_request(query, content_type, input);
  if (!request) return;
  for (const auto& field : request->fields) {
    const auto value = request->get(field.name);
    check_parameter(value);
    // What the pages take as a single-line value is written into one line of a configuration.
    if (control_character_complaint(*request, {field.name}).empty()) {
      REQUIRE(is_harmless_line(value) && !contains(value, "\t"));
    }
  }
  check_token(request->get(TOKEN_PARAMETER));
}

}  // namespace qm
