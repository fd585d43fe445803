#include "site.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

class Workarounds : public NodeTest {
 protected:
  Workarounds() {
    stand_in("curl", "exit 1");
    stand_in("wget", R"(name=${4#*/quelmar/workarounds}
      cat "$IPKG_INSTROOT/site/published${name:-/index}" 2>/dev/null)");
  }

  static void publish(std::string_view name, std::string_view text) {
    make_directories("/site/published");
    put(concat({"/site/published/", name, "?format=raw"}), text);
  }

  static Outcome tool(Strings arguments) {
    arguments.insert(arguments.begin(), "/usr/sbin/qm-workarounds");
    return run(arguments);
  }
};

TEST_F(Workarounds, AreListedInstalledAndRemoved) {
  put("/site/published/index",
      "<a title=\"View Directory\">old</a>\n"
      "  <a title=\"View File\" href=\"x\">qm_workaround_x</a>\n"
      "  <a title=\"View File\" href=\"y\">qm_\x1b[2Jy\r</a>\n");
  EXPECT_EQ(tool({"list"}).output, "qm_workaround_x\nqm_?[2Jy?\n");

  publish("qm_workaround_x", "../other/job\n");
  publish("../other/job", "#!/bin/sh\necho mended");
  remove_tree("/etc/cron.hourly");
  EXPECT_TRUE(tool({"install", "qm_workaround_x", "hourly"}).ok());
  EXPECT_EQ(run({"/etc/cron.hourly/qm_workaround_x"}).output, "mended\n");
  EXPECT_THAT(tool({"list-installed"}).output, EndsWith("\n/etc/cron.hourly/qm_workaround_x\n"));

  put("/etc/config/qm_workaround_x", "");
  EXPECT_TRUE(tool({"remove", "*_x"}).ok());
  EXPECT_FALSE(file_exists("/etc/cron.hourly/qm_workaround_x"));
  EXPECT_TRUE(file_exists("/etc/config/qm_workaround_x"));
  EXPECT_THAT(tool({"list-installed"}).output, HasSubstr("master_hangs"));
}

TEST_F(Workarounds, AFailureSaysWhyAndWritesNothing) {
  publish("link", "../gone");
  publish("forged", "../\x1b]0;x\x07");
  const auto url = concat({site::SOURCE_SERVER_URL, "/browser/qm_firmware/quelmar/workarounds/"});
  const struct {
    Strings arguments;
    std::string error;
    bool downloads;
  } cases[] = {
      {{"install", "job", "weekly"},
       "Invalid cron job target (weekly) - it should be one of: minutely 5mins hourly daily\n",
       false},
      {{"install", "../passwd", "daily"}, "Invalid workaround name (../passwd)", false},
      {{"install", "job"}, "Syntax:\n    qm-workarounds  list\n", false},
      {{"remove"}, "Syntax:", false},
      {{}, "Syntax:", false},
      {{"list"},
       "Failed to download the list of workarounds: " + url.substr(0, url.size() - 1),
       true},
      {{"install", "job", "daily"}, "Failed to download workaround: " + url + "job\n", true},
      {{"install", "link", "daily"},
       "Failed to download symlinked workaround: " + url + "../gone\n",
       true},
      {{"install", "forged", "daily"},
       "Failed to download symlinked workaround: " + url + "../?]0;x?\n",
       true}};
  const auto files = find_files("/etc");
  for (const auto& [arguments, error, downloads] : cases) {
    clear_records();
    const auto outcome = tool(arguments);
    EXPECT_EQ(outcome.status, 1) << error;
    EXPECT_THAT(outcome.errors, HasSubstr(error));
    EXPECT_EQ(!calls().empty(), downloads) << error;
  }
  EXPECT_EQ(find_files("/etc"), files);
}

}  // namespace
}  // namespace qm
