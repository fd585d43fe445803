/*
 * Expands a template from left to right into one string. `get_qm_ip` hands the rest of the
 * template to `take_piece`, which cuts one piece off its front and returns that piece's value,
 * until nothing is left. Sums are computed in 64 bits, and a piece that cannot be read ends in
 * `fail`.
 */
#include "network/address_template.h"

#include <cstdint>

#include "runtime/failure.h"
#include "runtime/text.h"

namespace qm {
namespace {

struct Variables {
  std::string_view id;
  int position;

  std::string value_of(std::string_view name) const {
    if (name == "no") return decimal(position);
    if (name == "qm_id_1") return std::string(before(id, "."));
    if (name == "qm_id_2") return std::string(before(after(id, "."), "."));
    fail(concat({"The address template has no variable '", name, "'"}));
  }
};

std::int64_t evaluate_factor(std::string_view factor, const Variables& variables) {
  // Inside a sum a variable may stand with or without its "$", and its value must be a whole
  // number. Outside a sum the value is copied as text.
  const auto text = consists_of(factor, DIGITS) ? std::string(factor)
                                                : variables.value_of(trim_start(factor, "$"));
  const auto value = parse_integer(text);
  if (!value) fail(concat({"'", text, "' is not a whole number"}));
  return *value;
}

std::int64_t evaluate_sum(std::string_view expression, const Variables& variables) {
  std::int64_t sum = 0;
  bool overflow = false;
  for (const auto& term : split(expression, '+')) {
    std::int64_t product = 1;
    for (const auto& factor : split(term, '*')) {
      // On overflow the builtins store a wrapped value and return true, so the flag is collected
      // here and checked once at the end. With `no` at 2, "no * 8 + 3" gives 16 and then 19.
      overflow |=
          __builtin_mul_overflow(product, evaluate_factor(trim(factor), variables), &product);
    }
    overflow |= __builtin_add_overflow(sum, product, &sum);
  }
  if (overflow) fail(concat({"'", expression, "' is out of range"}));
  return sum;
}

/// Cuts "<opening>...<closing>" off `rest`, if it begins so, and returns what stands between them.
std::optional<std::string_view> take_enclosed(std::string_view& rest, std::string_view opening,
                                              std::string_view closing) {
  // `rest` stays untouched unless both marks are found, so that the caller can try another form on
  // it.
  if (!starts_with(rest, opening) || !contains(after(rest, opening), closing)) return std::nullopt;
  const auto content = before(after(rest, opening), closing);
  rest.remove_prefix(opening.size() + content.size() + closing.size());
  return content;
}

std::string take_piece(std::string_view& rest, const Variables& variables) {
  if (const auto text = take_enclosed(rest, "\"", "\"")) return std::string(*text);
  if (const auto sum = take_enclosed(rest, "$((", "))")) {
    return decimal(evaluate_sum(*sum, variables));
  }
  if (!starts_with(rest, "$")) fail(concat({"The address template is malformed at '", rest, "'"}));
  // The name runs up to the next quote or "$": in $no"." the search returns 3, so two characters
  // are taken. Without such a mark the count is huge and `substr` stops at the end.
  const auto name = rest.substr(1, rest.find_first_of("\"$", 1) - 1);
  rest.remove_prefix(1 + name.size());
  return variables.value_of(name);
}

}  // namespace

std::string normalize_node_id(std::string_view id) {
  return concat({contains(id, ".") ? "" : "1.", id});
}

std::string get_qm_ip(std::string_view id, std::string_view address_template, int position) {
  const auto full_id = normalize_node_id(id);
  std::string address;
  while (!address_template.empty()) address += take_piece(address_template, {full_id, position});
  return address;
}

}  // namespace qm
