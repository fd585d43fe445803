#include "web/html.h"

#include "web/catalogue.h"

namespace qm {

std::string html_escape(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string html_box(std::string_view text, Box kind) {
  const auto lines = replace_all(html_escape(text), "\n", "<br/>");
  if (kind == Box::info) return concat({"<div class=\"infobox\"><h4>", lines, "</h4></div>\n"});
  return concat({"<div class=\"alert-message\"><h4>", html_escape(translate("Error:")), " ", lines,
                 "</h4></div>\n"});
}

std::string html_display_message_list(const Strings& messages, Box kind) {
  std::string markup;
  for (const auto& message : messages) {
    if (!message.empty()) markup += html_box(message, kind);
  }
  return markup;
}

std::string get_html_loading_spinner(std::string_view name, std::string_view style) {
  return concat({"<span id=\"", html_escape(name), "\" style=\"", html_escape(style),
                 "\"><img src=\"/luci-static/resources/icons/loading.gif\" alt=\"",
                 html_escape(translate("Loading")), "\"></span>"});
}

}  // namespace qm
