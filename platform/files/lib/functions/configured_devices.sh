# shellcheck shell=dash disable=SC2034
# Which devices the configuration gives to a logical network, as the stand-ins for the network
# daemon and the firewall resolve them.
# shellcheck source=config.sh
. /lib/functions/config.sh

load_package network
load_package wireless

# find_ports NETWORK: sets $ports to its own devices and those of its wireless interfaces.
find_ports() {
  local ifname word
  ports=''
  read_options network "$1" ifname
  for word in $ifname; do add_port "${word%%:*}"; done
  for_each_section wireless wifi-iface add_wireless_port "$1"
}

# find_device NETWORK: sets $device to the one that carries its addresses, and $ports.
find_device() {
  local type
  find_ports "$1"
  read_options network "$1" type
  device=${ports%% *}
  [ "$type" != bridge ] || device=br-$1
}

add_port() {
  case " $ports none " in *" $1 "*) ;; *) ports=${ports:+$ports }$1 ;; esac
}

add_wireless_port() {
  local network ifname
  read_options wireless "$2" network ifname
  [ "$network" != "$1" ] || add_port "${ifname:-wlan0}"
}
