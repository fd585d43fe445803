#include "gateway/settings.h"

#include "runtime/dict_file.h"
#include "runtime/failure.h"

namespace qm {

std::string get_qm_openvpn_default(std::string_view key) {
  return get_file_dict_value(QM_OPENVPN_DEFAULTS_FILE, key);
}

std::int64_t get_qm_openvpn_number(std::string_view key) {
  const auto number = parse_integer(get_qm_openvpn_default(key));
  if (!number) fail(concat({QM_OPENVPN_DEFAULTS_FILE, " has no number for ", key}));
  return *number;
}

}  // namespace qm
