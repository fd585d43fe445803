#include "lifecycle/web_server.h"

#include "runtime/files.h"
#include "runtime/process.h"
#include "runtime/signals.h"

namespace qm {
namespace {

constexpr std::string_view INIT_SCRIPT = "/etc/init.d/uhttpd";

void stop_and_drop_caches() {
  Command({INIT_SCRIPT, "stop"}).run();
  for (const auto& name : list_directory("/var")) {
    if (starts_with(name, "luci-")) remove_tree(concat({"/var/", name}));
  }
}

}  // namespace

void clean_luci_restart() {
  if (!file_exists(INIT_SCRIPT)) return;
  stop_and_drop_caches();
  Command({INIT_SCRIPT, "start"}).check();
}

void run_httpd_debug() {
  stop_and_drop_caches();
  auto argv = split_words(
      "uhttpd -f -h /www -x /cgi-bin -t 60 -T 30 -k 20 -A 1 -n 3 -N 100 -R "
      "-p 0.0.0.0:80 -s 0.0.0.0:443 -q");
  if (file_exists("/etc/uhttpd.crt")) {
    append(argv, split_words("-C /etc/uhttpd.crt -K /etc/uhttpd.key"));
  }
  const SurvivedSignal interrupt(SIGINT);
  Command(argv).run();
  Command({INIT_SCRIPT, "start"}).check();
}

}  // namespace qm
