#!/usr/bin/env bash
# The Debian package's trial on this machine: builds the package, validates
# it (lintian, desktop-file-validate, appstreamcli, the MIME entry), installs it
# with apt-get, lets the installed tool and the installed desktop program each
# process a copy of a mission, purges the package and checks that nothing of
# it is left. The machine's own 7-Zip set-up (its registry file and the
# set-up's 7z.exe link) is saved first and put back exactly as it was at the
# end: the trial changes it only while it runs, and its desktop run reads a
# registry file of its own, in the trial's configuration folder.
#
# Usage: packaging/linux/trial.sh [BUILT_CLI]
#   BUILT_CLI: the build's zorvelt-rml-cli whose result the installed one must
#   match (default: the one of the package's own build).
# Needs root (or sudo) for apt-get. Trials on one machine take turns.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
root=$PWD
built_cli=$(realpath "${1:-build/package/cli/zorvelt-rml-cli}")

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "trial: please run as root (apt-get needs it)" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
apt_get() {
  DEBIAN_FRONTEND=noninteractive flock /tmp/apt.lock "${sudo_cmd[@]}" \
    env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300 "$@"
}
fail() { echo "trial: FAILED: $*" >&2; exit 1; }
step() { echo "-- $*"; }

deb=$(bash scripts/package.sh | tail -n 1)
[ -f "$deb" ] || fail "scripts/package.sh left no package"
tmp=$(mktemp -d)
xvfb_pid= wm_pid= gui_pid=
cleanup() {
  for pid in $gui_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

step "validating $(basename "$deb")"
lintian_status=0
lintian --fail-on error "$deb" >"$tmp/lintian.txt" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$tmp/lintian.txt" || true
[ "$lintian_status" = 0 ] || fail "lintian reports errors"
content=$tmp/content
dpkg-deb -x "$deb" "$content"
desktop-file-validate "$content/usr/share/applications/zorvelt-rml.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$content"/usr/share/metainfo/*.metainfo.xml >/dev/null ||
  fail "appstreamcli validate: $(appstreamcli validate --no-net --pedantic "$content"/usr/share/metainfo/*.metainfo.xml)"
mkdir -p "$tmp/mime/packages"
cp "$content/usr/share/mime/packages/zorvelt-rml.xml" "$tmp/mime/packages/"
update-mime-database "$tmp/mime" >/dev/null 2>&1 || fail "update-mime-database"
grep -qx '50:application/x-dcs-mission:\*\.miz' "$tmp/mime/globs2" || fail "no *.miz glob"
grep -qx 'application/x-dcs-mission application/zip' "$tmp/mime/subclasses" || fail "not a kind of application/zip"

# The takeover of the set-up's registry file (preinst, run under a scratch root).
setup_reg='Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\7-Zip]\r\n"Path"="/usr/local/lib/zorvelt-rml/7-Zip/"\r\n'
preinst_case() { # what is there, preinst arguments, expected: gone | kept
  local what=$1 expected=$2
  shift 2
  rm -rf "$tmp/dpkgroot"
  mkdir -p "$tmp/dpkgroot/etc/zorvelt-rml"
  local reg=$tmp/dpkgroot/etc/zorvelt-rml/registry.reg
  case $what in
    setup) printf "$setup_reg" >"$reg" ;;
    edited) printf "$setup_reg" | sed 's|/usr/local/lib/zorvelt-rml/7-Zip/|/opt/7-Zip/|' >"$reg" ;;
    package) cp "$content/etc/zorvelt-rml/registry.reg" "$reg" ;;
    link) printf "$setup_reg" >"$tmp/dpkgroot/target" && ln -s ../../target "$reg" ;;
    none) ;;
  esac
  DPKG_ROOT=$tmp/dpkgroot sh "$root/packaging/linux/debian/preinst" "$@" || fail "preinst $what $*: status $?"
  if [ -e "$reg" ] || [ -L "$reg" ]; then got=kept; else got=gone; fi
  [ "$what" = none ] && got=gone
  [ "$got" = "$expected" ] || fail "preinst $* with the $what file: $got, expected $expected"
}
preinst_case setup gone install
preinst_case edited kept install
preinst_case package kept install
preinst_case link kept install
preinst_case setup kept install 2.1.0.60
preinst_case setup kept upgrade 2.1.0.60
preinst_case none gone install

# A mission with entries: a real one where the fixtures are (ZRML_FIXTURES, or
# beside the project).
mission=${ZRML_FIXTURES:-$root/../shared/fixtures/missions}/dcs-liberation__dcs_liberation__SA-10.miz
if [ ! -f "$mission" ]; then
  mkdir -p "$tmp/src"
  printf 'mission = \n{\n    ["requiredModules"] = \n    {\n        ["A-4E-C"] = "A-4E-C",\n    }, -- end of ["requiredModules"]\n}\n' \
    >"$tmp/src/mission"
  (cd "$tmp/src" && 7zz a -tzip -bso0 -bsp0 "$tmp/generated.miz" mission)
  mission=$tmp/generated.miz
fi
copy_mission() { # folder -> path of a writable copy, named as the original
  mkdir -p "$1"
  cp --preserve=timestamps "$mission" "$1/mission.miz"
  chmod u+w "$1/mission.miz"
  echo "$1/mission.miz"
}
member() { 7zz e -so -- "$1" mission; }
members() { 7zz l -slt -- "$1" | sed -n 's/^Path = //p' | tail -n +2 | sort; }

# One trial at a time: installing and purging changes the machine's registry file.
exec 9>/tmp/zorvelt-rml-package-trial.lock
flock 9
machine_reg=/etc/zorvelt-rml/registry.reg
machine_link=/usr/local/lib/zorvelt-rml/7-Zip/7z.exe
saved=$tmp/machine
mkdir -p "$saved"
for f in "$machine_reg" "$machine_link"; do
  if [ -e "$f" ] || [ -L "$f" ]; then cp -a "$f" "$saved/$(basename "$f")"; fi
done
restore() {
  if dpkg-query -W -f='${db:Status-Status}' zorvelt-rml 2>/dev/null | grep -qv '^not-installed$'; then
    apt_get purge zorvelt-rml >/dev/null || true
  fi
  # The machine's set-up as it was before the trial, byte for byte.
  for f in "$machine_reg" "$machine_link"; do
    if [ -e "$saved/$(basename "$f")" ] || [ -L "$saved/$(basename "$f")" ]; then
      "${sudo_cmd[@]}" mkdir -p "$(dirname "$f")"
      "${sudo_cmd[@]}" cp -a "$saved/$(basename "$f")" "$f.trial-restore"
      "${sudo_cmd[@]}" mv -f "$f.trial-restore" "$f"
    else
      "${sudo_cmd[@]}" rm -f "$f"
    fi
  done
  cleanup
}
trap restore EXIT

step "installing over the set-up's registry file and link"
bash scripts/setup-7zip.sh >/dev/null
setup_text=$(cat /etc/zorvelt-rml/registry.reg)
[ "$(readlink /usr/local/lib/zorvelt-rml/7-Zip/7z.exe)" = "$(command -v 7zz)" ] || fail "the set-up wrote no link"
(cd "$(dirname "$deb")" && apt_get install "./$(basename "$deb")" >/dev/null) || fail "apt-get install"
mapfile -t owned < <(dpkg-query -L zorvelt-rml | grep -v '^/\.$')
[ "$(dpkg-query -W -f='${Conffiles}' zorvelt-rml | awk '{print $1}')" = /etc/zorvelt-rml/registry.reg ] ||
  fail "the registry file is not the package's conffile"
cmp -s /etc/zorvelt-rml/registry.reg "$content/etc/zorvelt-rml/registry.reg" ||
  fail "the installed registry file is not the package's"
[ "$(readlink -f /usr/lib/zorvelt-rml/7-Zip/7z.exe)" = "$(readlink -f /usr/bin/7zz)" ] || fail "7z.exe does not run 7zz"
bash scripts/setup-7zip.sh >/dev/null || fail "the set-up fails beside the package"
cmp -s /etc/zorvelt-rml/registry.reg "$content/etc/zorvelt-rml/registry.reg" ||
  fail "the set-up rewrote the package's registry file"
grep -q 'application/x-dcs-mission' /usr/share/mime/globs2 || fail "the MIME database does not know *.miz"
# What file managers offer under "Open with".
if command -v update-desktop-database >/dev/null; then
  grep -q '^application/x-dcs-mission=.*zorvelt-rml.desktop' /usr/share/applications/mimeinfo.cache ||
    fail "the desktop database does not open missions with zorvelt-rml.desktop"
fi
version=$(dpkg-query -W -f='${Version}' zorvelt-rml)
[ "$(/usr/bin/zorvelt-rml-cli --version)" = "zorvelt-rml-cli $version" ] ||
  fail "the installed tool says '$(/usr/bin/zorvelt-rml-cli --version)', the package $version"
zcat /usr/share/man/man1/zorvelt-rml.1.gz /usr/share/man/man1/zorvelt-rml-cli.1.gz | grep -c "Zorvelt RML $version" |
  grep -qx 2 || fail "a manual page names another version"

step "installed zorvelt-rml-cli through the installed registry file"
installed=$(copy_mission "$tmp/installed")
built=$(copy_mission "$tmp/built")
(cd "$tmp/installed" && HOME=$tmp/home XDG_CONFIG_HOME=$tmp/cli-config /usr/bin/zorvelt-rml-cli remove --all mission.miz \
  >"$tmp/installed.log") ||
  fail "installed zorvelt-rml-cli: $(cat "$tmp/installed.log")"
(cd "$tmp/built" && "$built_cli" remove --all --7z "$(command -v 7zz)" mission.miz >"$tmp/built.log") ||
  fail "built zorvelt-rml-cli: $(cat "$tmp/built.log")"
grep -q "^Updated .miz file with modified 'mission' :)$" "$tmp/installed.log" || fail "no update: $(cat "$tmp/installed.log")"
diff <(sed "s|$tmp/installed|FOLDER|g" "$tmp/installed.log") <(sed "s|$tmp/built|FOLDER|g" "$tmp/built.log") ||
  fail "the installed tool's log differs from the build's"
cmp -s <(member "$installed") <(member "$built") || fail "the installed tool's mission differs from the build's"
[ "$(members "$installed")" = "$(members "$built")" ] || fail "the installed tool's members differ from the build's"
[ "$(cd "$tmp/installed" && ls)" = "$(cd "$tmp/built" && ls)" ] || fail "backups differ"

step "installed desktop program with an archive argument (virtual display)"
gui=$(copy_mission "$tmp/gui")
mkdir -p "$tmp/home" "$tmp/run" "$tmp/config/zorvelt-rml"
chmod 700 "$tmp/run"
# The desktop run's own registry file, read before the machine's: the
# package's text, so that the run finds the package's 7z.exe through it.
cp "$content/etc/zorvelt-rml/registry.reg" "$tmp/config/zorvelt-rml/registry.reg"
zrml_xvfb_start "$tmp/xvfb.log" || fail "Xvfb did not start"
xvfb_pid=$zrml_xvfb_pid
# The program starts once the window manager runs: a window mapped while it
# starts up can be left unmapped.
openbox --startup "touch $tmp/wm-ready" >"$tmp/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 300); do [ -e "$tmp/wm-ready" ] && break; sleep 0.1; done
[ -e "$tmp/wm-ready" ] || fail "openbox did not start: $(cat "$tmp/openbox.log")"
HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run QT_QPA_PLATFORM=xcb \
  /usr/bin/zorvelt-rml "$gui" >"$tmp/gui.out" 2>&1 &
gui_pid=$!
windows() { xdotool search --onlyvisible --name . | while read -r w; do xdotool getwindowname "$w"; done; }
dialog=$(timeout 60 xdotool search --sync --onlyvisible --name '^RML Configuration$' | head -n 1) || {
  import -window root "$root/build/package/trial-failure.png" 2>/dev/null || true
  state=running
  kill -0 "$gui_pid" 2>/dev/null || { wait "$gui_pid" && state="ended: 0" || state="ended: $?"; }
  fail "the selection dialog did not show; program $state; windows: $(windows | paste -sd '|');" \
    "output: $(cat "$tmp/gui.out")"
}
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# Select All, then Remove Selected (the dialog's buttons sit 98 and 50 pixels above its bottom).
xdotool mousemove --sync --window "$dialog" 40 $((HEIGHT - 82)) click 1
sleep 0.3
xdotool mousemove --sync --window "$dialog" 40 $((HEIGHT - 34)) click 1
for _ in $(seq 300); do
  [ "$(find "$tmp/gui" -maxdepth 1 -name 'mission.2*' | wc -l)" = 1 ] && [ ! -e "$tmp/gui/tmp-rml-7z" ] && break
  sleep 0.1
done
cmp -s <(member "$gui") <(member "$built") || fail "the desktop program's mission differs from the tool's"
[ "$(cd "$tmp/gui" && ls)" = "$(cd "$tmp/built" && ls)" ] || fail "the desktop program left other files: $(ls "$tmp/gui")"
main=$(xdotool search --onlyvisible --name '^Zorvelt for DCS World$' | head -n 1) || fail "no main window"
xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$gui_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$gui_pid" 2>/dev/null && fail "the desktop program did not end when its window closed"
wait "$gui_pid" || fail "the desktop program ended with status $?"
gui_pid=
settings=$tmp/config/zorvelt-rml/zorvelt-rml.ini
grep -qx "LastPath=$tmp/gui/"$'\r' "$settings" || fail "the settings are not in the configuration folder"
[ ! -e /usr/bin/zorvelt-rml.ini ] || fail "an installed copy wrote settings beside itself"

step "purging"
apt_get purge zorvelt-rml >/dev/null || fail "apt-get purge"
for f in "${owned[@]}"; do
  case $f in /etc/zorvelt-rml* | /usr/lib/zorvelt-rml* | /usr/share/doc/zorvelt-rml* | */zorvelt-rml* | */org.example*)
    [ ! -e "$f" ] && [ ! -L "$f" ] || fail "left after purge: $f" ;;
  esac
done
[ ! -e /usr/share/mime/application/x-dcs-mission.xml ] || fail "the MIME database still knows the mission type"
! grep -qs 'zorvelt-rml' /usr/share/applications/mimeinfo.cache || fail "the desktop database still names us"
bash scripts/setup-7zip.sh >/dev/null
[ "$(cat /etc/zorvelt-rml/registry.reg)" = "$setup_text" ] || fail "the set-up did not write its registry file again"
echo "== package trial passed: built, validated, installed, exercised, purged"
