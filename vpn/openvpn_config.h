// The configuration text of the OpenVPN client for a service, and the credentials that it names.
#pragma once

#include <string>
#include <string_view>

#include "runtime/export.h"

namespace qm {

std::string get_openvpn_service_pid_file(std::string_view service);

/// The template of the service's type, named by the type's module. Fails for any other.
std::string get_openvpn_service_template_filename(std::string_view service);

/// The service's own options, its template and an empty line. Refuses a record whose host, port or
/// protocol could pass for further options.
std::string get_openvpn_config(std::string_view service);

/// The configuration without the option's lines, and with one at its end unless `value` is empty.
std::string with_openvpn_option(std::string_view config, std::string_view option,
                                std::string_view value);

/// `with_openvpn_option` for a file. An option or a value that holds a control character is
/// refused, and the file stays as it was.
void change_openvpn_config_setting(std::string_view file, std::string_view option,
                                   std::string_view value);

/// The text as one parameter of an option. Fails for a text that holds a control character.
std::string openvpn_quote(std::string_view text);

/// Whether the certificate and the key that the file names exist. True when it does not name both.
QM_EXPORT bool has_openvpn_credentials_by_template(std::string_view file);

/// The same for the record's attribute `template`, whose paths count as they are written.
bool openvpn_service_has_certificate_and_key(std::string_view service);

}  // namespace qm
