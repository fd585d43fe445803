// The module file of the package qm-certificates.
#include "vpn/certificates/operations.h"

void qm_register_module(qm::Registry& registry) { qm::register_certificates(registry); }
