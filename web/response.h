// The kinds of answer that a handler gives, as CGI output.
#pragma once

#include <string>
#include <string_view>

namespace qm {

struct Response {
  /// Each with its line end.
  std::string headers;
  std::string body;

  Response& add_header(std::string_view name, std::string_view value);
};

Response content(std::string_view type, std::string body);

/// The content of a page, which the framework sets into its theme.
Response page(std::string_view markup);

/// Markup that a script of ours puts into a page.
Response fragment(std::string markup);

Response json(std::string text);
Response download(std::string_view type, std::string_view file_name, std::string body);

/// An answer without a body; `status` is a code and its reason.
Response bare_status(std::string_view status);

}  // namespace qm
