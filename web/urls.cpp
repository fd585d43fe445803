#include "web/urls.h"

#include "runtime/environment.h"

namespace qm {

Strings qm_path(const Strings& elements) {
  Strings path{"quelmar"};
  append(path, elements);
  return path;
}

std::string qm_url(const Strings& elements) { return framework_url(qm_path(elements)); }

std::string framework_url(const Strings& elements) {
  std::string url(environment_value("SCRIPT_NAME"));
  for (const auto& element : elements) {
    if (is_alphanumeric(element, "_-.%/,;")) url += concat({"/", element});
  }
  return url;
}

std::string own_url() { return framework_url(split_words(environment_value("PATH_INFO"), "/")); }

}  // namespace qm
