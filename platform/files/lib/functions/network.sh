# shellcheck shell=dash
# What the network daemon reports of the logical networks, from its answer to
# "ubus call network.interface dump", which a script reads once until it calls network_flush_cache.
# Each getter sets the variable that it is given, to nothing when there is nothing, and is true
# only when it found something.

# Turns the answer into lines "<network>	<path>	<value>", such as
# "lan	ipv4-address/0/mask	24", in the answer's order.
# shellcheck disable=SC2016 # the variables are awk's
_NETWORK_FLATTEN='
  { text = text $0 "\n" }
  function take(value,   path, d, entry) {
    if (key[1] != "interface" || depth < 3) return
    path = key[3]
    for (d = 4; d <= depth; d++) path = path "/" key[d]
    entry = key[2]
    if (path == "interface") name[entry] = value
    if (!(entry in lines)) order[++count] = entry
    lines[entry] = lines[entry] path "\t" value "\n"
  }
  END {
    length_of_text = length(text)
    for (i = 1; i <= length_of_text; i++) {
      c = substr(text, i, 1)
      if (c == "{" || c == "[") {
        kind[++depth] = c; key[depth] = 0; wants_key[depth] = c == "{"
      } else if (c == "}" || c == "]") {
        depth--
      } else if (c == ",") {
        if (kind[depth] == "[") key[depth]++; else wants_key[depth] = 1
      } else if (c == "\"") {
        value = ""
        for (i++; (c = substr(text, i, 1)) != "\"" && i <= length_of_text; i++) {
          if (c == "\\") c = substr(text, ++i, 1)
          value = value c
        }
        if (wants_key[depth]) { key[depth] = value; wants_key[depth] = 0 } else take(value)
      } else if (c !~ /[ \t\n\r:]/) {
        value = substr(text, i)
        # A bracket that ends the class comes first in it.
        if (match(value, /^[^] \t\n\r,}]+/)) {
          take(substr(value, 1, RLENGTH))
          i += RLENGTH - 1
        }
      }
    }
    for (n = 1; n <= count; n++) {
      entry = order[n]
      rest = lines[entry]
      while (rest != "") {
        at = index(rest, "\n")
        print name[entry] "\t" substr(rest, 1, at - 1)
        rest = substr(rest, at + 1)
      }
    }
  }'

network_flush_cache() { unset _network_dump; }

_network_load() {
  [ -n "${_network_dump+set}" ] ||
    _network_dump=$(ubus call network.interface dump 2>/dev/null | awk "$_NETWORK_FLATTEN")
}

# Their own variables have names that no caller gives, so that any name can take the result.

# _network_value VARIABLE NETWORK PATH
_network_value() {
  local _network_found
  _network_load
  _network_found=$(printf '%s\n' "$_network_dump" |
    awk -F '\t' -v network="$2" -v path="$3" '$1 == network && $2 == path { print $3; exit }')
  eval "$1=\$_network_found"
  [ -n "$_network_found" ]
}

# _network_addresses VARIABLE NETWORK address|subnet ENTRIES: the entries are an extended regular
# expression for the paths of the address entries, such as "ipv4-address/[0-9]+".
_network_addresses() {
  local _network_found
  _network_load
  _network_found=$(printf '%s\n' "$_network_dump" | awk -F '\t' -v network="$2" -v form="$3" \
    -v wanted="^($4)/(address|mask)\$" '
    $1 == network && $2 ~ wanted {
      entry = $2
      sub(/\/[^\/]*$/, "", entry)
      if (!(entry in seen)) { seen[entry]; order[++count] = entry }
      value[entry "/" substr($2, length(entry) + 2)] = $3
    }
    END {
      for (n = 1; n <= count; n++) {
        address = value[order[n] "/address"]
        if (address == "") continue
        if (form == "subnet") address = address "/" value[order[n] "/mask"]
        printf "%s%s", separator, address
        separator = " "
      }
    }')
  eval "$1=\$_network_found"
  [ -n "$_network_found" ]
}

# _network_first VARIABLE GETTER NETWORK: the first of the words that the getter finds.
_network_first() {
  "$2" "$1" "$3" || return
  eval "$1=\${$1%% *}"
}

_NETWORK_IPV4='ipv4-address/[0-9]+'
_NETWORK_IPV6='ipv6-address/[0-9]+|ipv6-prefix-assignment/[0-9]+/local-address'

network_get_ipaddrs() { _network_addresses "$1" "$2" address "$_NETWORK_IPV4"; }
network_get_ipaddr() { _network_first "$1" network_get_ipaddrs "$2"; }
network_get_subnets() { _network_addresses "$1" "$2" subnet "$_NETWORK_IPV4"; }
network_get_subnet() { _network_first "$1" network_get_subnets "$2"; }
network_get_ipaddrs6() { _network_addresses "$1" "$2" address "$_NETWORK_IPV6"; }
network_get_ipaddr6() { _network_first "$1" network_get_ipaddrs6 "$2"; }
network_get_subnets6() { _network_addresses "$1" "$2" subnet "$_NETWORK_IPV6"; }
network_get_subnet6() { _network_first "$1" network_get_subnets6 "$2"; }

# The device that carries the addresses, and the one that the configuration names.
network_get_device() { _network_value "$1" "$2" l3_device; }
network_get_physdev() { _network_value "$1" "$2" device; }

network_is_up() {
  local _network_up
  _network_value _network_up "$1" up && [ "$_network_up" = true ]
}
