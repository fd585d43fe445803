// Reading JSON, by json-c, and quoting texts for it. A program can link it alone, as `json`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/export.h"
#include "runtime/text.h"

struct json_object;

namespace qm {

/// A value of a document. What is missing or of another type reads as empty, so lookups chain.
class QM_EXPORT Json {
 public:
  Json() = default;
  Json(const Json& other);
  Json& operator=(Json other);
  ~Json();

  /// A malformed document is null.
  static Json parse(std::string_view text);

  bool is_null() const { return value_ == nullptr; }
  bool is_string() const;

  /// An object's member.
  Json operator[](std::string_view name) const;

  /// The names of an object's members, in the order of the document.
  Strings names() const;

  /// An array's items.
  std::vector<Json> items() const;

  /// A string's content, and any other value as JSON; empty for null.
  std::string text() const;

 private:
  /// Takes a reference of its own.
  explicit Json(json_object* value);

  json_object* value_ = nullptr;
};

/// The text as a JSON string, with its quotes. A byte that is not part of well-formed UTF-8
/// becomes U+FFFD.
std::string json_quote(std::string_view text);

}  // namespace qm
