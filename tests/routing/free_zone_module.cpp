// A module file that brings a free zone, as a captive portal's would.
#include "runtime/registry.h"

void qm_register_module(qm::Registry& registry) { registry.add_constant("ZONE_FREE", "qm_free"); }
