/*
 * Runs the page program as a CGI process and puts a dispatcher between it and the node library.
 * The dispatcher records each call, then runs the test's replacement if there is one, or else the
 * real operation. `replace` and `answer` write the files it looks for, `calls_of` reads its
 * record, and `get` and `post` build the requests that `run_page` sends.
 */
#include "tests/web/page_test.h"

namespace qm {
namespace {

// A call `delete_service b` is recorded as "delete_service|b|". The subshell keeps the changed IFS
// from the rest of the script. The file for operation and first argument is tried first, so it
// wins over one for the operation alone.
constexpr std::string_view DISPATCHER =
    R"sh((IFS='|'; printf '%s|\n' "$*") >>"$IPKG_INSTROOT/records/operations"
for file in "$IPKG_INSTROOT/replaced/$1 $2" "$IPKG_INSTROOT/replaced/$1"; do
  [ ! -f "$file" ] || exec sh "$file" "$@"
done
exec "$IPKG_INSTROOT/usr/bin/qm-function" "$@")sh";

/// The page hands on only the variables that it knows; the library's runs still take the test's
/// clock and sanitizers.
std::string dispatcher() {
  // The values are written into the script when the fixture is made; later changes do not reach
  // it.
  std::string script;
  for (const char* name : {"LD_PRELOAD", "FAKE_CLOCK_SLEEP_LOG", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    script += concat({"export ", name, "='", environment_value(name), "'\n"});
  }
  return script + std::string(DISPATCHER);
}

std::string run_page(const Strings& handler, std::string_view query, std::string_view body) {
  Strings argv{"/usr/lib/quelmar/qm-web"};
  append(argv, handler);
  const auto outcome = Command(argv)
                           .environment("QUERY_STRING", query)
                           .environment("CONTENT_TYPE", "multipart/form-data; boundary=edge")
                           .environment("CONTENT_LENGTH", decimal(body.size()))
                           .input(body)
                           .capture_output()
                           .capture_errors()
                           .run();
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_THAT(outcome.errors, Not(HasSubstr("is not a function")));
  const auto headers = before(outcome.output, "\r\n\r\n");
  const auto content = after(outcome.output, "\r\n\r\n");
  // A download is returned byte for byte, as its white space is content. Other answers are joined
  // by single blanks.
  if (contains(headers, "attachment")) return outcome.output;
  return concat({headers, "\r\n\r\n", join(split_words(content), " ")});
}

}  // namespace

PageTest::PageTest() {
  put_script("/usr/sbin/qm-function", dispatcher());
  put("/proc/meminfo", "MemTotal: 250000 kB\n");
  put("/etc/config/qm-core", "config settings settings\nconfig modules modules\n");
  set_environment("SCRIPT_NAME", "/base");
  set_environment("PATH_INFO", "/page");
  set_environment("HTTP_HOST", "172.16.0.1");
  set_environment("QM_WEB_SESSION_TOKEN", SESSION_TOKEN);
  // The member is static, so a test that empties it would otherwise leave it empty for the next.
  sent_token = SESSION_TOKEN;
}

void PageTest::replace(std::string_view operation, std::string_view shell_text) {
  put(concat({"/replaced/", operation}), shell_text);
}

void PageTest::answer(std::string_view operation, std::string_view output) {
  // The quoted END keeps "$" and backticks in the output from being expanded.
  replace(operation, concat({"cat <<'END'\n", output, "\nEND\n"}));
}

std::string PageTest::get(const Strings& handler, std::string_view query) {
  // The body is just the closing boundary: a form without fields.
  if (query.empty() || sent_token.empty()) return run_page(handler, query, "--edge--");
  return run_page(handler, concat({query, "&token=", sent_token}), "--edge--");
}

std::string PageTest::post(const Strings& handler, const FormFields& form) {
  auto fields = form;
  if (!sent_token.empty()) fields.push_back({"token", sent_token, {}});
  std::string body;
  for (const auto& field : fields) {
    body += concat({"--edge\r\nContent-Disposition: form-data; name=\"", field.name, "\""});
    if (field.file_name) body += concat({"; filename=\"", *field.file_name, "\""});
    body += concat({"\r\n\r\n", field.value, "\r\n"});
  }
  return run_page(handler, "", body + "--edge--\r\n");
}

Strings PageTest::calls_of(std::string_view operation) {
  Strings found;
  for (const auto& line : read_lines("/records/operations")) {
    const auto arguments = after(line, "|");
    if (before(line, "|") == operation) {
      // Drops the closing bar. Without arguments the text is empty, the size wraps round to the
      // largest number, and `substr` still gives an empty text.
      found.emplace_back(arguments.substr(0, arguments.size() - 1));
    }
  }
  return found;
}

Strings PageTest::awaited_calls_of(std::string_view operation) {
  eventually([operation] { return !calls_of(operation).empty(); });
  return calls_of(operation);
}

}  // namespace qm
