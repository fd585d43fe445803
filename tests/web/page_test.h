// The fixture of the pages' tests: runs the page program as CGI against the real node library, of
// which a test can replace single operations.
#pragma once

#include "tests/support/node_test.h"
#include "web/request.h"

namespace qm {

constexpr const char* HOSTILE = "<img src=x onerror=alert(1)>\"'{{self}}";
constexpr const char* HOSTILE_ESCAPED = "&lt;img src=x onerror=alert(1)&gt;&quot;&apos;{{self}}";
/// The token of the login that the fixture's requests run under.
constexpr const char* SESSION_TOKEN = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

class PageTest : public NodeTest {
 protected:
  PageTest();

  /// Replaces an operation, or only its calls with this first argument ("name argument").
  static void replace(std::string_view operation, std::string_view shell_text = "");
  static void answer(std::string_view operation, std::string_view output);

  /// The whole CGI answer, with each run of white space in its markup as one blank. A request with
  /// parameters carries `sent_token`, as the page's own forms and links do.
  static std::string get(const Strings& handler, std::string_view query = "");
  static std::string post(const Strings& handler, const FormFields& form);

  /// The calls of an operation, as "<argument>|<argument>...".
  static Strings calls_of(std::string_view operation);

  /// As `calls_of`, once there is one: for a detached call.
  static Strings awaited_calls_of(std::string_view operation);

  /// Set anew for each test; empty sends none.
  static inline std::string sent_token;
};

}  // namespace qm
