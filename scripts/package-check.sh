#!/usr/bin/env bash
# Checks what `cmake --install` lays out from a build tree, as the package
# installs it under /usr: the file list, the desktop entry, the AppStream
# metainfo, the udev rule and the manual pages. A check whose tool is missing
# is skipped with a note. With a .deb as second argument it also checks the
# package's own control data and runs lintian on it.
#   scripts/package-check.sh BUILD_DIR [PACKAGE.deb]
# Exit 0 when all is well, 1 on a fault, 77 when nothing could be checked.
set -uo pipefail
build=${1:?usage: package-check.sh BUILD_DIR [PACKAGE.deb]}
deb=${2:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/kvr-package-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
faults=0
fail() { echo "FAIL: $*"; faults=$((faults + 1)); }
skip() { echo "skip: $*"; }

command -v cmake >/dev/null || { echo "cmake missing"; exit 77; }
# A build of the test programs alone has nothing to install.
for f in bin/kvr bin/kvr-collector bin/kvr1-sim packaging/kvr.1.gz; do
  [[ -e $build/$f ]] || { echo "skip: $build/$f not built (build the targets kvr, kvr1-sim and kvr_package_files)"; exit 77; }
done
root=$work/root
if ! DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  exit 1
fi

# 1. The file list, exactly.
expected=(
  usr/bin/kvr
  usr/bin/kvr-collector
  usr/bin/kvr1-sim
  usr/lib/systemd/system/kvr-collector.service
  usr/lib/sysusers.d/kvr.conf
  usr/lib/udev/rules.d/70-kvr1-adapter.rules
  usr/sbin/kvr-unattended
  usr/share/applications/kvr.desktop
  usr/share/doc/kvr/changelog.gz
  usr/share/doc/kvr/copyright
  usr/share/doc/kvr/kvr.conf.example
  usr/share/doc/kvr/packaging.md
  usr/share/icons/hicolor/scalable/apps/kvr.svg
  usr/share/man/man1/kvr-collector.1.gz
  usr/share/man/man1/kvr.1.gz
  usr/share/man/man1/kvr1-sim.1.gz
  usr/share/man/man8/kvr-unattended.8.gz
  usr/share/metainfo/com.example.calvex.kvr.metainfo.xml
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/kvr.png")
done
(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/actual"
printf '%s\n' "${expected[@]}" | LC_ALL=C sort >"$work/expected"
if ! diff -u "$work/expected" "$work/actual" >"$work/list.diff"; then
  fail "installed files differ from the expected list:"
  cat "$work/list.diff"
fi
for f in usr/bin/kvr usr/bin/kvr-collector usr/bin/kvr1-sim usr/sbin/kvr-unattended; do
  [[ -x $root/$f ]] || fail "$f is not executable"
done
# Nothing but the programs may be executable, and nothing writable by others.
while IFS= read -r f; do fail "$f: unexpected mode"; done < <(
  cd "$root" && find . -type f \( -perm /o+w -o \( -perm /a+x ! -path './usr/bin/*' ! -path './usr/sbin/*' \) \) | sed 's|^\./||')

# 2. The PNG icons are the size their folder says.
if command -v identify >/dev/null; then
  for size in 16 22 24 32 48 64 128 256; do
    got=$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/kvr.png" 2>/dev/null)
    [[ $got == "${size}x${size}" ]] || fail "icon ${size}x${size} is $got"
  done
else
  skip "identify (imagemagick) missing: icon sizes not checked"
fi

# 3. The desktop entry.
desktop=$root/usr/share/applications/kvr.desktop
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
  skip "desktop-file-validate missing"
fi
grep -qx 'Exec=kvr' "$desktop" || fail "desktop entry does not start kvr"
grep -qx 'Icon=kvr' "$desktop" || fail "desktop entry does not name the icon kvr"

# 4. The metainfo.
metainfo=$root/usr/share/metainfo/com.example.calvex.kvr.metainfo.xml
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$metainfo" >"$work/as.log" 2>&1 || { fail "appstreamcli validate"; cat "$work/as.log"; }
else
  skip "appstreamcli missing"
fi
grep -q '<launchable type="desktop-id">kvr.desktop</launchable>' "$metainfo" || fail "metainfo does not launch kvr.desktop"
grep -q '@' "$metainfo" && fail "metainfo has an unreplaced @VARIABLE@"

# 5. The udev rule: the FTDI vendor, tty devices, the seat user's access,
#    and only ==, += and = in the right places.
rule=$root/usr/lib/udev/rules.d/70-kvr1-adapter.rules
rules=$(grep -v '^[[:space:]]*\(#\|$\)' "$rule")
[[ $(wc -l <<<"$rules") -eq 1 ]] || fail "udev rule: expected one rule line"
for part in 'SUBSYSTEM=="tty"' 'ATTRS{idVendor}=="0403"' 'ATTRS{idProduct}=="6001|' 'TAG+="uaccess"'; do
  grep -qF "$part" <<<"$rules" || fail "udev rule lacks $part"
done
if tr ',' '\n' <<<"$rules" | sed 's/^ *//' | grep -vqE '^[A-Z]+(\{[A-Za-z_]+\})?(==|!=|\+=|=|:=)"[^"]*"$'; then
  fail "udev rule has a malformed key"
fi
# uaccess is applied by 73-seat-late.rules: the rule must sort before it.
[[ $(basename "$rule") < 73 ]] || fail "udev rule sorts after 73-seat-late.rules"

# 6. The manual pages: gzip streams without time stamps, formatting without warnings.
for page in kvr.1 kvr1-sim.1 kvr-collector.1 kvr-unattended.8; do
  gz=$root/usr/share/man/man${page##*.}/$page.gz
  gzip -t "$gz" || { fail "$page.gz is no gzip file"; continue; }
  zcat "$gz" | grep -q '^\.TH' || fail "$page has no .TH line"
  zcat "$gz" | grep -q '@[A-Z_]*@' && fail "$page has an unreplaced @VARIABLE@"
  if command -v groff >/dev/null; then
    warnings=$(zcat "$gz" | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 2>&1)
    [[ -z $warnings ]] || fail "$page: $warnings"
  else
    skip "groff missing: $page not formatted"
  fi
done

# 7. The collector's service: the unit as systemd reads it, the account it
# runs under, and the command that turns it on.
unit=$root/usr/lib/systemd/system/kvr-collector.service
grep -qx 'User=kvr' "$unit" || fail "the collector's unit does not run it as kvr"
grep -qx 'ExecStart=/usr/bin/kvr-collector --data-folder /var/lib/kvr' "$unit" || fail "unit: ExecStart"
grep -qx 'u kvr - "Calvex Event Logger collector" /var/lib/kvr /usr/sbin/nologin' "$root/usr/lib/sysusers.d/kvr.conf" ||
  fail "sysusers: the account kvr"
if command -v systemd-analyze >/dev/null; then
  # The unit names the program by its installed path: checked with the path
  # of the laid-out tree in its place (the manual page is checked above).
  sed "s|/usr/bin/kvr-collector|$root/usr/bin/kvr-collector|" "$unit" >"$work/kvr-collector.service"
  if ! out=$(SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no "$work/kvr-collector.service" 2>&1) ||
      [[ -n $out ]]; then
    fail "systemd-analyze verify: $out"
  fi
else
  skip "systemd-analyze missing: the unit not verified"
fi
sh -n "$root/usr/sbin/kvr-unattended" || fail "kvr-unattended is no valid shell script"

# 8. The package itself, when one is given.
if [[ -n $deb ]]; then
  dpkg-deb --info "$deb" >"$work/info" || fail "dpkg-deb cannot read $deb"
  grep -q '^ Depends:.*libqt6serialport6' "$work/info" || fail "Depends lacks the Qt serial port library"
  grep -q '^ Depends:.*qt6-qpa-plugins' "$work/info" || fail "Depends lacks qt6-qpa-plugins"
  dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./||' | grep -v '/$' | LC_ALL=C sort >"$work/debfiles"
  diff -u "$work/expected" "$work/debfiles" || fail "the package's files differ from the expected list"
  if command -v lintian >/dev/null; then
    # The tags we accept are explained in docs/packaging.md and listed there.
    lintian --fail-on error,warning --suppress-tags-from-file "$(dirname "$0")/../packaging/lintian-accepted" "$deb" ||
      fail "lintian"
  else
    skip "lintian missing"
  fi
fi

if ((faults)); then
  echo "$faults fault(s)"
  exit 1
fi
echo "package check: all well"
