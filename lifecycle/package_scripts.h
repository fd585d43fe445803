// What the node's own packages do after their installation and after their removal.
#pragma once

namespace qm {

/// Runs the first-boot steps that the package brought, unless an image is being built.
void qm_opkg_postinst_default();

void qm_opkg_postrm_default();

}  // namespace qm
