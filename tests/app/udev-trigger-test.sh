#!/usr/bin/env bash
# The package's postinst re-applies the udev rules to an adapter that was
# plugged in before the installation. It runs here with stand-ins for every
# command it calls (nothing on this machine changes), and the `udevadm
# trigger` line it builds is matched against what udevadm reports of real
# devices (udev/*.properties: `udevadm info --query=property`,
# udev/*.attributes: `udevadm info --attribute-walk`): the FTDI adapter's tty
# device must be among the devices triggered, a Prolific adapter's tty and
# the FTDI's USB device not. The udev rule itself is matched against the same
# reports. Where this machine's udevadm sees an FTDI tty, the trigger line
# is also run with --dry-run and must list it.
#   tests/app/udev-trigger-test.sh [POSTINST [RULE]]
set -uo pipefail
shopt -s extglob
here=$(cd "$(dirname "$0")" && pwd)
postinst=${1:-$here/../../packaging/postinst}
rule=${2:-$here/../../packaging/70-kvr1-adapter.rules}
reports=$here/udev
work=$(mktemp -d "${TMPDIR:-/tmp}/kvr-udev-trigger.XXXXXX")
trap 'rm -rf "$work"' EXIT
faults=0
fail() { echo "FAIL: $*"; faults=$((faults + 1)); }

# 1. The postinst's commands, recorded one argument a line, a file a call.
mkdir "$work/bin" "$work/calls"
for tool in udevadm systemd-sysusers systemctl getent install; do
  cat >"$work/bin/$tool" <<EOF
#!/bin/sh
PATH=/usr/bin:/bin
n=\$(ls "$work/calls" | wc -l)
printf '%s\n' "$tool" "\$@" >"$work/calls/\$((n + 1))"
[ "$tool" = getent ] && exit 2
exit 0
EOF
  chmod +x "$work/bin/$tool"
done
PATH=$work/bin /bin/sh "$postinst" configure || fail "postinst configure ended with status $?"
trigger=()
for call in "$work"/calls/*; do
  [[ -f $call ]] || continue
  mapfile -t args <"$call"
  if [[ ${args[0]} == udevadm && ${args[1]:-} == trigger ]]; then
    ((${#trigger[@]} == 0)) || fail "more than one udevadm trigger"
    trigger=("${args[@]:2}")
  fi
done
((${#trigger[@]} > 0)) || { fail "postinst runs no udevadm trigger"; exit 1; }
echo "postinst: udevadm trigger ${trigger[*]}"

# 2. A device's report: a property, and the attributes of the device itself.
property() { sed -n "s/^$2=//p" "$reports/$1.properties" | head -n 1; }
own_attribute() {
  awk -v key="$2" '/looking at parent device/ { exit }
    index($0, "ATTR{" key "}==\"") { sub(/^[^"]*"/, ""); sub(/"$/, ""); print; exit }' "$reports/$1.attributes"
}

# Whether `udevadm trigger ARGS` takes the device: every kind of match given
# must hold (several property matches: any of them), as udevadm does it.
triggered() {
  local device=$1 arg key value got props=0 propsOk=0
  shift
  for arg in "$@"; do
    case $arg in
    --verbose | -v | --dry-run | -n | --settle | -w | --action=* | -c) ;;
    --subsystem-match=*)
      [[ $(property "$device" SUBSYSTEM) == ${arg#*=} ]] || return 1 ;;
    --attr-match=*)
      key=${arg#*=}; value='*'
      [[ $key == *=* ]] && { value=${key#*=}; key=${key%%=*}; }
      got=$(own_attribute "$device" "$key")
      [[ -n $got && $got == $value ]] || return 1 ;;
    --property-match=*)
      key=${arg#*=}; value=${key#*=}; key=${key%%=*}
      props=$((props + 1))
      got=$(property "$device" "$key")
      [[ -n $got && $got == $value ]] && propsOk=$((propsOk + 1)) ;;
    *)
      echo "udevadm trigger option not understood here: $arg"; return 2 ;;
    esac
  done
  ((props == 0 || propsOk > 0))
}

# Whether the rule applies to the device: SUBSYSTEM on the device itself,
# every ATTRS{} on one device of the walk (the device or one parent).
rule_applies() {
  local device=$1 line part key value
  line=$(grep -v '^[[:space:]]*\(#\|$\)' "$rule")
  local subsystem='' attrs=()
  IFS=',' read -ra parts <<<"$line"
  for part in "${parts[@]}"; do
    part=${part##+([[:space:]])}
    case $part in
    SUBSYSTEM==*) subsystem=${part#*==}; subsystem=${subsystem//\"/} ;;
    ATTRS\{*\}==*) key=${part#ATTRS\{}; key=${key%%\}*}; value=${part#*==}; attrs+=("$key=${value//\"/}") ;;
    esac
  done
  [[ -z $subsystem || $(property "$device" SUBSYSTEM) == $subsystem ]] || return 1
  awk -v want="${attrs[*]}" '
    function check() { if (!started) return; ok = 1
      for (k in need) { if (!(k in have)) { ok = 0; break }
        n = split(need[k], alts, "|"); hit = 0
        for (i = 1; i <= n; i++) if (have[k] == alts[i]) hit = 1
        if (!hit) { ok = 0; break } }
      if (ok) found = 1; delete have }
    BEGIN { n = split(want, pairs, " "); for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); need[kv[1]] = kv[2] } }
    /looking at/ { check(); started = 1; next }
    match($0, /ATTRS?\{[^}]*\}=="[^"]*"/) { s = substr($0, RSTART, RLENGTH); k = s; sub(/^ATTRS?\{/, "", k); sub(/\}.*/, "", k)
      v = s; sub(/^[^"]*"/, "", v); sub(/"$/, "", v); have[k] = v }
    END { check(); exit found ? 0 : 1 }' "$reports/$device.attributes"
}

# 3. Which devices.
for device in ftdi-ttyUSB0:yes pl2303-ttyUSB1:no ftdi-usb-1-2:no; do
  name=${device%%:*} want=${device#*:}
  triggered "$name" "${trigger[@]}"
  case $?,$want in
  0,yes | 1,no) ;;
  0,no) fail "the trigger takes $name, which is not the adapter's tty" ;;
  1,yes) fail "the trigger leaves out $name, the adapter's tty (it would not get the access grant)" ;;
  *) fail "the trigger line cannot be judged" ;;
  esac
  if rule_applies "$name"; then got=yes; else got=no; fi
  [[ $got == "$want" ]] || fail "the udev rule applies to $name: $got, expected $want"
done

# 4. This machine's own devices, where udevadm sees an FTDI tty.
if command -v udevadm >/dev/null && [[ -d /run/udev ]]; then
  for tty in /sys/class/tty/ttyUSB* /sys/class/tty/ttyACM*; do
    [[ -e $tty ]] || continue
    udevadm info --query=property --path="$tty" 2>/dev/null | grep -qx 'ID_VENDOR_ID=0403' || continue
    syspath=$(cd -P "$tty" && pwd)
    udevadm trigger --dry-run --verbose "${trigger[@]}" 2>/dev/null | grep -qx "$syspath" ||
      fail "udevadm trigger --dry-run leaves out $syspath"
  done
fi

if ((faults)); then
  echo "$faults fault(s)"
  exit 1
fi
echo "udev trigger check: all well"
