// The kernel's addresses and routes. The stand-ins start no process for them, because the watchdog
// would take a forked copy for a second daemon.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/descriptor.h"

namespace qm::olsr {

struct Ipv4Interface {
  std::string device;
  std::string address;
  std::string netmask;
  std::string broadcast;
};

/// Nothing unless the device is up and has an IPv4 address.
std::optional<Ipv4Interface> find_ipv4_interface(const std::string& device);

bool is_device_up(const std::string& device);

struct KernelRoute {
  unsigned table;
  /// An address of either family, perhaps with a prefix length.
  std::string destination;
  std::string gateway;
  std::string device;
};

/// The routes that one daemon has put into the kernel. They go with this object.
class KernelRoutes {
 public:
  KernelRoutes();
  KernelRoutes(const KernelRoutes&) = delete;
  KernelRoutes& operator=(const KernelRoutes&) = delete;
  ~KernelRoutes();

  /// Sets all of these anew, and deletes the others.
  void replace(std::vector<KernelRoute> routes);

 private:
  Descriptor netlink_;
  std::vector<KernelRoute> installed_;
};

}  // namespace qm::olsr
