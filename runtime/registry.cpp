#include "runtime/registry.h"

#include <unistd.h>

#include "runtime/descriptor.h"
#include "runtime/failure.h"

namespace qm {

Call::Call(const Strings& arguments, std::optional<std::string> input, Style style)
    : arguments_(arguments), input_(std::move(input)), style_(style) {}

Call::~Call() = default;

std::string_view Call::read_text() {
  const bool last = --unread_parameters_ == 0;
  if (last && (style_ & from_input) != 0) {
    if (!input_) input_ = read_all(STDIN_FILENO);
    return *input_;
  }
  if (position_++ < arguments_.size()) return arguments_[position_ - 1];
  if (last && (style_ & last_optional) != 0) return {};
  refuse(concat({"Argument ", decimal(position_), " is missing"}));
}

std::int64_t Call::read_integer(std::int64_t lowest, std::int64_t highest) {
  const auto text = read_text();
  const auto value = parse_integer(text);
  if (!value) refuse(concat({"'", text, "' is not a whole number"}));
  if (*value < lowest || *value > highest) refuse(concat({"'", text, "' is out of range"}));
  return *value;
}

Strings Call::read_rest() {
  if (unread_parameters_ == 1 && (style_ & from_input) != 0) return split_words(read_text(), "\n");
  --unread_parameters_;
  Strings rest;
  while (position_ < arguments_.size()) rest.push_back(arguments_[position_++]);
  return rest;
}

void Call::finish_reading() const {
  if ((style_ & exact_arguments) != 0 && position_ < arguments_.size()) {
    refuse(concat({"Unexpected argument '", arguments_[position_], "'"}));
  }
}

bool Call::skip_absent(bool empty_counts) {
  const bool absent =
      position_ >= arguments_.size() || (!empty_counts && arguments_[position_].empty());
  if (!absent) return false;
  ++position_;
  --unread_parameters_;
  return true;
}

void Call::refuse(std::string_view message) const {
  // Only a tool's own arguments are its operator's to mend: an operation that another one calls
  // wrongly is a fault of the caller.
  if ((style_ & exact_arguments) != 0) throw WrongUsage(std::string(message));
  fail(message);
}

void Call::write_line(std::string_view text) {
  answer.output += text;
  if ((style_ & verbatim) == 0) answer.output += '\n';
}

void Call::write_nothing() {
  if ((style_ & or_false) != 0) answer.yes = false;
}

void Registry::add_constant(const char* name, std::string_view value) {
  entries_.push_back({Kind::constant, 0, name, nullptr, nullptr, std::string(value)});
}

void Registry::add_constant(const char* name, std::int64_t value) {
  add_constant(name, decimal(value));
}

void Registry::extend_list(const char* name, std::string_view items) {
  entries_.push_back({Kind::extension, 0, name, nullptr, nullptr, std::string(items)});
}

const Registry::Entry* Registry::find(Kind kind, std::string_view name) const {
  for (const auto& entry : entries_) {
    if (entry.kind == kind && entry.name == name) return &entry;
  }
  return nullptr;
}

void Registry::add_function(Kind kind, const char* name, Style style,
                            void (*invoke)(binding::AnyFunction, Call&),
                            binding::AnyFunction function) {
  entries_.push_back({kind, style, name, invoke, function, {}});
}

}  // namespace qm
