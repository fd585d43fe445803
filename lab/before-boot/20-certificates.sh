# shellcheck shell=bash
# The node's public certificate store, and the key and certificate of a node that has joined.
store=$NODE_ROOT/etc/ssl/certs
install -D -m 644 "$CA_DIR/public.crt" "$store/ca-certificates.crt"
ln -s ca-certificates.crt "$store/$(openssl x509 -in "$CA_DIR/public.crt" -noout -subject_hash).0"

[ "$QM_LAB_VPN" = on ] || return 0
for kind in key csr crt; do
  install -D -m 600 "$CA_DIR/node.$kind" "$NODE_ROOT/etc/openvpn/quelmar_user/qm_aps.$kind"
done
