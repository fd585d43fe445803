/*
 * Wraps json-c's reference-counted values so that each non-null Json owns one reference, released
 * by its destructor. Members and items come back as Json objects with references of their own, so
 * they outlive the document they were taken from.
 */
#include "network/json.h"

#include <json-c/json.h>

#include <utility>

namespace qm {

Json::Json(json_object* value) : value_(json_object_get(value)) {}

Json::Json(const Json& other) : Json(other.value_) {}

// The parameter is already a copy; after the swap it releases the old value, which also makes
// self-assignment work.
Json& Json::operator=(Json other) {
  std::swap(value_, other.value_);
  return *this;
}

Json::~Json() { json_object_put(value_); }

Json Json::parse(std::string_view text) {
  Json document;
  // The parser hands over a reference. Going through the constructor would take a second one that
  // nobody releases.
  document.value_ = json_tokener_parse(std::string(text).c_str());
  return document;
}

bool Json::is_string() const { return json_object_is_type(value_, json_type_string) != 0; }

Json Json::operator[](std::string_view name) const {
  json_object* member = nullptr;
  json_object_object_get_ex(value_, std::string(name).c_str(), &member);
  // json-c only lends the member, so the constructor takes a reference; a missing member stays
  // null.
  return Json(member);
}

Strings Json::names() const {
  Strings names;
  if (json_object_is_type(value_, json_type_object) == 0) return names;
  const auto end = json_object_iter_end(value_);
  for (auto at = json_object_iter_begin(value_); json_object_iter_equal(&at, &end) == 0;
       json_object_iter_next(&at)) {
    names.emplace_back(json_object_iter_peek_name(&at));
  }
  return names;
}

std::vector<Json> Json::items() const {
  std::vector<Json> items;
  if (json_object_is_type(value_, json_type_array) == 0) return items;
  const std::size_t count = json_object_array_length(value_);
  for (std::size_t index = 0; index < count; ++index) {
    items.push_back(Json(json_object_array_get_idx(value_, index)));
  }
  return items;
}

std::string Json::text() const { return is_null() ? "" : json_object_get_string(value_); }

std::string json_quote(std::string_view text) {
  // A JSON text is UTF-8, and a parser refuses the whole document for one stray byte.
  const auto valid = with_valid_utf8(text);
  std::string quoted = "\"";
  quoted.reserve(valid.size() + 2);
  for (const char c : valid) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += static_cast<unsigned char>(c) < ' ' ? format("\\u%04x", c) : std::string(1, c);
  }
  return quoted + '"';
}

}  // namespace qm
