#include "web/view.h"

#include <kainjow/mustache.hpp>

#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/text.h"
#include "web/catalogue.h"
#include "web/html.h"
#include "web/request.h"
#include "web/urls.h"

namespace qm {
namespace {

namespace mustache = kainjow::mustache;

constexpr std::string_view TEMPLATES_DIR = "/usr/share/quelmar/templates";

std::string read_template(std::string_view name) {
  const auto path = concat({TEMPLATES_DIR, "/", name, ".mustache"});
  auto text = read_file(path);
  if (!text) fail_with_errno("read", path);
  return std::move(*text);
}

/// The values are rendered apart from the translation, so that neither is read as a template.
std::string translate_section(const std::string& section, const mustache::renderer& render) {
  auto values = split(section, '|');
  const auto source = values.front();
  values.erase(values.begin());
  for (auto& value : values) value = render(std::string(trim(value)));
  const auto text = translate(source);
  return fill(contains(source, "<") ? text : html_escape(text), values);
}

/// Reads a template when another one includes it.
class Context : public mustache::context<std::string> {
 public:
  using context::context;

  const mustache::data* get_partial(const std::string& name) const override {
    included_ = mustache::data(read_template(name));
    return &included_;
  }

 private:
  mutable mustache::data included_;
};

}  // namespace

struct TemplateData {
  static mustache::data of(const View& view) {
    mustache::data object;
    for (const auto& member : view.members_) {
      auto& value = object[member.name_];
      if (!member.is_item_) {
        value = member.text_.empty() ? mustache::data(false) : mustache::data(member.text_);
        continue;
      }
      if (!value.is_list()) value = mustache::data(mustache::data::type::list);
      value.push_back(of(member));
      object[concat({"has_", member.name_})] = mustache::data(true);
    }
    return object;
  }
};

View& View::set(const char* name, std::string_view text) {
  auto& member = members_.emplace_back();
  member.name_ = name;
  member.text_ = text;
  return *this;
}

View& View::add(const char* list) {
  set(list, "");
  members_.back().is_item_ = true;
  return members_.back();
}

std::string View::render(std::string_view template_name) const {
  auto data = TemplateData::of(*this);
  data["framework"] = mustache::data(framework_url());
  data["quelmar"] = mustache::data(qm_url());
  data["self"] = mustache::data(own_url());
  data["token"] = session_token().empty() ? mustache::data(false) : mustache::data(session_token());
  data["_"] = mustache::data(mustache::lambda2(translate_section));
  Context context(&data);
  mustache::mustache parsed(read_template(template_name));
  auto markup = parsed.is_valid() ? parsed.render(context) : "";
  if (!parsed.is_valid()) fail(concat({template_name, ": ", parsed.error_message()}));
  return markup;
}

}  // namespace qm
