// A module file as an optional package would bring it.
#include "runtime/failure.h"
#include "runtime/registry.h"

void qm_register_module(qm::Registry& registry) {
  registry.add(
      "sample_greeting",
      [](std::string_view name) {
        // Without a name the comma goes too, giving "Hello" instead of "Hello, ".
        return qm::concat({"Hello", name.empty() ? "" : ", ", name});
      },
      qm::last_optional);
  registry.add("sample_failure", [](int status) { throw qm::Failure("It went wrong", status); });
  registry.extend_list("SERVICES_LIST_URLS", "https://sample.example/services.csv");
  // Both calls use one name: the extension and the constant are read together as "added own".
  registry.extend_list("SAMPLE_LIST", "added");
  registry.add_constant("SAMPLE_LIST", "own");
}
