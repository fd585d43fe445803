// The tables that show whom a certificate or a request names.
#pragma once

#include <string>

#include "web/qm_vpn_management.h"

namespace qm {

std::string html_certificate_table(const CertificateInfo& info);
std::string html_request_table(const CertificateInfo& info);

}  // namespace qm
