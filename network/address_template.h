// The rule by which a node id yields its mesh addresses.
#pragma once

#include <string>
#include <string_view>

namespace qm {

/// An id without a dot means "1.<id>".
std::string normalize_node_id(std::string_view id);

/// Fills the template for the mesh network at `position`. It is a row of "literal texts",
/// $variables and $((sums of products)) over `no`, `qm_id_1` and `qm_id_2`. Fails for anything else
/// and for arithmetic on what is no number; the result is not checked.
std::string get_qm_ip(std::string_view id, std::string_view address_template, int position);

}  // namespace qm
