#include "lifecycle/package_scripts.h"

#include "lifecycle/web_server.h"
#include "runtime/environment.h"
#include "runtime/library.h"
#include "runtime/log.h"
#include "runtime/process.h"

namespace qm {
namespace {

/// A step that fails stays pending until the next boot, which is no reason to fail the package.
void set_up_new_package() {
  msg_info("Applying uci-defaults after package installation");
  Command({"sh", "-c", ". /etc/init.d/boot; uci_apply_defaults"}).run();
  for (const char* action : {"enable", "start"}) Command({"/etc/init.d/qm-core", action}).run();
}

}  // namespace

void qm_opkg_postinst_default() {
  clear_caches();
  if (environment_value("IPKG_INSTROOT").empty()) set_up_new_package();
  clean_luci_restart();
}

void qm_opkg_postrm_default() {
  clear_caches();
  clean_luci_restart();
}

}  // namespace qm
