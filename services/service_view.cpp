#include "services/service_view.h"

#include "runtime/config_package.h"
#include "runtime/descriptor.h"
#include "runtime/error_context.h"
#include "runtime/failure.h"
#include "runtime/library.h"
#include "runtime/log.h"

namespace qm {
namespace {

std::string truth(bool answer) { return answer ? "true" : "false"; }

std::string ask_operation(std::string_view operation, const ServiceRecord& service, bool as_bool) {
  Answer answer{false, {}};
  const auto ask = [&] { answer = call_operation(operation, {service.name()}, ""); };
  if (as_bool) return truth(succeeds(ask) && answer.yes);
  ask();
  if (!answer.yes) throw ReportedFailure();
  return std::string(trim_end(answer.output, "\n"));
}

std::string field_value(const ServiceRecord& service, std::string_view field) {
  const bool as_bool = before(field, "|") == "bool";
  const auto source = before(after(field, "|"), "|");
  const auto request = after(after(field, "|"), "|");
  const auto key = before(request, "|");
  const auto fallback = after(request, "|");
  if (source == "function") return ask_operation(key, service, as_bool);
  if (source != "value" && source != "detail") {
    msg_error(concat({"Unknown service attribute requested: ", field}));
    return {};
  }
  const auto value =
      source == "value" ? service.get(key, fallback) : service.get_detail(key, fallback);
  return as_bool ? truth(uci_is_true(value)) : value;
}

/// Anyone in the mesh can announce details, and a separator in them would shift the later fields.
std::string as_field(std::string_view value) {
  return replace_all(replace_all(value, ";", ","), "\n", " ");
}

}  // namespace

std::optional<std::string> get_service_as_csv(const ServiceRecord& service, const Strings& fields) {
  if (!service.exists()) return std::nullopt;
  auto line = as_field(service.name());
  try {
    for (const auto& field : fields) line += ';' + as_field(field_value(service, field));
  } catch (const Failure&) {
    print(line);
    throw;
  }
  // A page load that is cut short fails in printing this line, which no field's operation caused.
  arm_error_context("get_service_as_csv", {service.name()});
  return line;
}

Strings pipe_service_attribute(const Services& services, std::string_view attribute,
                               std::string_view fallback) {
  Strings lines;
  for (const auto& service : services) {
    const auto value = service.get(attribute, fallback);
    if (!value.empty()) lines.push_back(concat({service.name(), "\t", value}));
  }
  return lines;
}

std::string print_services(std::string_view type) {
  std::string listing;
  for (const auto& service : get_services(type)) {
    listing += concat({service.name(), "\n"});
    // The mesh chose most of what the records hold, and this listing is for people to read.
    for (const auto& attribute : service.attributes()) {
      listing += concat({"\t", printable(attribute), "=", printable(service.get(attribute)), "\n"});
    }
  }
  return listing;
}

}  // namespace qm
