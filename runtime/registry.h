// Binds names to typed functions. Text, standard output and exit status exist only here.
//
// A parameter may be a text, a class that is made from a text, a whole number, a duration, a
// `std::optional` of those (an argument that may be missing; an empty one counts as missing for all
// but texts), or a `std::vector` of texts or such classes (all further arguments). Surplus
// arguments are ignored.
//
// A result may be `void`, `bool` (the answer), a text, a whole number or a duration (one line), a
// `std::optional` (that line or nothing) or a `std::vector` (one line each). Any other type needs a
// function `to_text` beside it.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "runtime/export.h"
#include "runtime/text.h"

namespace qm {

/// A text parameter, spelt short for the rows of the tables.
using Text = std::string_view;

/// How an operation departs from the rules above; combine with `|`.
using Style = unsigned;
/// The last parameter comes from standard input: a text takes all, `Strings` the non-empty lines.
constexpr Style from_input = 1;
/// The result is printed as it is, without a line end.
constexpr Style verbatim = 2;
/// An empty `std::optional` result answers false.
constexpr Style or_false = 4;
/// The last parameter's argument may be missing, and is then the empty text.
constexpr Style last_optional = 8;
/// Surplus arguments are wrong too. `Registry::add_tool` sets it.
constexpr Style exact_arguments = 16;

/// What an operation that is called by name gives back.
struct Answer {
  bool yes = true;
  std::string output;
};

/// One call of an operation: hands out its arguments and collects its answer.
class Call {
 public:
  Call(const Strings& arguments, std::optional<std::string> input, Style style);
  ~Call();

  /// Announces how many parameters the function has. Each read then takes one of them.
  void expect(std::size_t parameters) { unread_parameters_ = parameters; }
  std::string_view read_text();
  std::int64_t read_integer(std::int64_t lowest, std::int64_t highest);
  Strings read_rest();
  /// Ends the reading. Arguments that are left over are wrong if they must be exact.
  void finish_reading() const;

  /// Passes over a missing argument, and an empty one unless `empty_counts`. Tells whether it did.
  bool skip_absent(bool empty_counts);

  void write_line(std::string_view text);
  void write_nothing();

  Answer answer;

 private:
  const Strings& arguments_;
  std::size_t position_ = 0;
  std::size_t unread_parameters_ = 0;
  std::optional<std::string> input_;
  Style style_;

  [[noreturn]] void refuse(std::string_view message) const;
};

namespace binding {

template <typename T>
inline constexpr bool is_text =
    std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>;
template <typename T>
inline constexpr bool is_optional = false;
template <typename T>
inline constexpr bool is_optional<std::optional<T>> = true;
template <typename T>
inline constexpr bool is_vector = false;
template <typename T>
inline constexpr bool is_vector<std::vector<T>> = true;
template <typename T>
inline constexpr bool is_duration = false;
template <typename Count, typename Unit>
inline constexpr bool is_duration<std::chrono::duration<Count, Unit>> = true;

template <typename T>
T read(Call& call) {
  if constexpr (is_optional<T>) {
    if (call.skip_absent(is_text<typename T::value_type>)) return std::nullopt;
    return read<typename T::value_type>(call);
  } else if constexpr (is_vector<T>) {
    if constexpr (std::is_same_v<T, Strings>) {
      return call.read_rest();
    } else {
      const auto texts = call.read_rest();
      return T(texts.begin(), texts.end());
    }
  } else if constexpr (is_duration<T>) {
    return T(read<std::int32_t>(call));
  } else if constexpr (std::is_class_v<T>) {
    return T(call.read_text());
  } else {
    static_assert(std::is_integral_v<T> && std::is_signed_v<T>, "no argument converts to this");
    using Limits = std::numeric_limits<T>;
    return static_cast<T>(call.read_integer(Limits::min(), Limits::max()));
  }
}

template <typename T>
void write(Call& call, const T& result) {
  if constexpr (std::is_same_v<T, bool>) {
    call.answer.yes = result;
  } else if constexpr (std::is_convertible_v<T, std::string_view>) {
    call.write_line(result);
  } else if constexpr (is_optional<T>) {
    result ? write(call, *result) : call.write_nothing();
  } else if constexpr (is_vector<T>) {
    for (const auto& item : result) write(call, item);
  } else if constexpr (is_duration<T>) {
    write(call, result.count());
  } else if constexpr (std::is_integral_v<T>) {
    call.write_line(decimal(static_cast<std::int64_t>(result)));
  } else {
    call.write_line(to_text(result));
  }
}

using AnyFunction = void (*)();

/// There is one of these for each signature, not for each operation.
template <typename Result, typename... Parameters>
void invoke(AnyFunction any, Call& call) {
  const auto function = reinterpret_cast<Result (*)(Parameters...)>(any);
  call.expect(sizeof...(Parameters));
  // Braces read the arguments from left to right.
  std::tuple<std::decay_t<Parameters>...> values{read<std::decay_t<Parameters>>(call)...};
  call.finish_reading();
  if constexpr (std::is_void_v<Result>) {
    std::apply(function, std::move(values));
  } else {
    write(call, std::apply(function, std::move(values)));
  }
}

}  // namespace binding

/// The names that one module file defines. They must be string literals.
class Registry {
 public:
  enum class Kind : char { operation = 'o', program = 'p', constant = 'c', extension = 'e' };

  struct Entry {
    Kind kind;
    Style style;
    const char* name;
    void (*invoke)(binding::AnyFunction, Call&);
    binding::AnyFunction function;
    std::string value;
  };

  /// An operation, for `qm-function`: a function, or a lambda without captures.
  template <typename Function>
  void add(const char* name, Function function, Style style = 0) {
    bind(Kind::operation, name, +function, style);
  }

  /// The program behind an entry point, for `qm-helper`. It is bound like an operation.
  template <typename Function>
  void add_program(const char* name, Function function, Style style = 0) {
    bind(Kind::program, name, +function, style);
  }

  /// One of the operator's tools: a program whose wrong calls show `usage` on standard error and
  /// end with status 1, without a trapped error. Wrong are missing, surplus and malformed
  /// arguments, and whatever the tool refuses with a `WrongUsage`. Each line of `usage` is one form
  /// of the call, with "%" for the name that the tool was called by.
  template <typename Function>
  void add_tool(const char* name, Function function, const char* usage, Style style = 0) {
    bind(Kind::program, name, +function, style | exact_arguments);
    entries_.back().value = usage;
  }

  /// A constant, for `get_variable`.
  void add_constant(const char* name, std::string_view value);
  void add_constant(const char* name, std::int64_t value);

  /// Blank-separated items for a shared list. They stand in front of the constant's own.
  void extend_list(const char* name, std::string_view items);

  const std::vector<Entry>& entries() const { return entries_; }
  const Entry* find(Kind kind, std::string_view name) const;

 private:
  template <typename Result, typename... Parameters>
  void bind(Kind kind, const char* name, Result (*function)(Parameters...), Style style) {
    add_function(kind, name, style, binding::invoke<Result, Parameters...>,
                 reinterpret_cast<binding::AnyFunction>(function));
  }

  void add_function(Kind kind, const char* name, Style style,
                    void (*invoke)(binding::AnyFunction, Call&), binding::AnyFunction function);

  std::vector<Entry> entries_;
};

}  // namespace qm

/// The one entry point of a module file.
extern "C" QM_EXPORT void qm_register_module(qm::Registry& registry);
