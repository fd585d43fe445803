# shellcheck shell=bash
# The site's HTTPS servers. Each has the folder of $WWW_DIR that is named as its first label.
add_host dns
connect eth0 mesh "$SERVERS_ADDRESS/16"

mkdir -p "$WWW_DIR" "$HOST_DIR/uploads"
cp -RT "$PROJECT_DIR/lab/www" "$WWW_DIR"
cp -RT "$BUILD_DIR/downloads" "$WWW_DIR/downloads"
cp "$CA_DIR"/*.crl "$WWW_DIR/ca/"

cat >"$HOST_DIR/lighttpd.conf" <<END
server.modules = ("mod_evhost", "mod_setenv", "mod_cgi", "mod_openssl", "mod_accesslog")
server.port = 443
server.document-root = "$WWW_DIR"
server.stat-cache-engine = "disable"
server.upload-dirs = ("$HOST_DIR")
server.errorlog = "$HOST_DIR/log"
accesslog.filename = "$HOST_DIR/access.log"
evhost.path-pattern = "$WWW_DIR/%3/"
index-file.names = ("index.html", "index.json")
cgi.assign = (".php" => "/bin/sh")
setenv.add-environment = ("UPLOADS" => "$HOST_DIR/uploads")
ssl.engine = "enable"
ssl.pemfile = "$CA_DIR/public-web.crt"
ssl.privkey = "$CA_DIR/public-web.key"
\$HTTP["host"] =~ "^($(network_server_names | paste -sd '|'))\$" {
  ssl.pemfile = "$CA_DIR/network-web.crt"
  ssl.privkey = "$CA_DIR/network-web.key"
}
END
# It listens before it goes into the background.
run lighttpd -f "$HOST_DIR/lighttpd.conf" </dev/null >>"$HOST_DIR/log" 2>&1
