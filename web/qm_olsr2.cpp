/*
 * Renders the OLSRv2 neighbours as a status page fragment, with neighbour_view parsing the lines.
 */
#include "web/qm_olsr2.h"

#include "web/funcs.h"
#include "web/qm_status.h"

namespace qm {

Response status_neighbors_olsr2(const Request&) {
  const auto lines = qm_function("get_olsr2_neighbours");
  return fragment(neighbour_view(lines).render("status_neighbors_olsr2"));
}

}  // namespace qm
