#include "web/response.h"

#include "runtime/text.h"

namespace qm {

Response& Response::add_header(std::string_view name, std::string_view value) {
  headers += concat({name, ": ", value.substr(0, value.find_first_of("\r\n")), "\r\n"});
  return *this;
}

Response content(std::string_view type, std::string body) {
  Response response{"", std::move(body)};
  response.add_header("Content-Type", type).add_header("Cache-Control", "no-store");
  return response;
}

Response page(std::string_view markup) {
  auto response = content("text/html; charset=utf-8", std::string(markup));
  response.add_header("X-Themed", "yes");
  // After an action link the address holds the login's token, which no other site may learn.
  response.add_header("Referrer-Policy", "same-origin");
  return response;
}

Response fragment(std::string markup) {
  return content("text/plain; charset=utf-8", std::move(markup));
}

Response json(std::string text) { return content("application/json", std::move(text)); }

Response download(std::string_view type, std::string_view file_name, std::string body) {
  auto response = content(type, std::move(body));
  response.add_header("Content-Disposition",
                      concat({"attachment; filename=\"", replace_all(file_name, "\"", "_"), "\""}));
  return response;
}

Response bare_status(std::string_view status) {
  auto response = fragment("");
  response.add_header("Status", status);
  return response;
}

}  // namespace qm
