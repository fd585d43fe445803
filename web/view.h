// The values that a Mustache template shows. Only this file's source knows the template library.
//
// Every template also has `framework`, `quelmar` and `self`, the URLs of the framework, of our
// branch and of the page, `token`, the login's token that each form and action link carries, and
// the section `_`, which translates: {{#_}}Memory: %d MB|{{size}}{{/_}}. Behind each "|" stands
// the markup for one placeholder. The text itself is escaped unless it holds a tag.
#pragma once

#include <list>
#include <string>
#include <string_view>

namespace qm {

class View {
 public:
  /// An empty text counts as false in a section.
  View& set(const char* name, std::string_view text);
  View& set_flag(const char* name, bool value) { return set(name, value ? "1" : ""); }

  /// Appends an item to a list and returns the item. The template can ask for `has_<list>`.
  View& add(const char* list);

  /// Fails when the template, or one that it includes, is missing or malformed.
  std::string render(std::string_view template_name) const;

 private:
  friend struct TemplateData;

  const char* name_ = "";
  std::string text_;
  bool is_item_ = false;
  std::list<View> members_;
};

}  // namespace qm
