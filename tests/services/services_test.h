// The fixture of the service registry's tests: a node with its settings, and records made by hand.
#pragma once

#include <filesystem>

#include "services/service_record.h"
#include "tests/support/node_test.h"

namespace qm {

class ServicesTest : public NodeTest {
 protected:
  ServicesTest() { put_settings("option service_sorting etx"); }

  static void put_settings(std::string_view options) {
    put("/etc/config/qm-core",
        concat({"config settings settings\noption local_bias_number 1234567\n", options, "\n"}));
  }

  /// Each text holds the lines of one file, separated by ", ".
  static void put_service(std::string_view name, std::string_view in_flash,
                          std::string_view in_memory = "") {
    put(flash_file(name), replace_all(in_flash, ", ", "\n") + "\n");
    if (!in_memory.empty()) put(memory_file(name), replace_all(in_memory, ", ", "\n") + "\n");
  }

  static std::string flash_file(std::string_view name) {
    return concat({"/etc/qm-services.d/", name});
  }

  static std::string memory_file(std::string_view name) {
    return concat({"/tmp/qm-services-volatile.d/", name});
  }

  /// The values of the blank-separated attributes, joined by "|".
  static std::string values_of(std::string_view name, std::string_view attributes) {
    Strings values;
    for (const auto& key : split_words(attributes)) values.push_back(ServiceRecord(name).get(key));
    return join(values, "|");
  }

  static Strings records() { return sorted(list_directory("/etc/qm-services.d")); }

  /// Adds the operations of service_test_module.cpp.
  static void install_module() {
    std::filesystem::copy(QM_SERVICE_TEST_MODULE, host_path("/usr/lib/quelmar/test.so"));
  }
};

}  // namespace qm
