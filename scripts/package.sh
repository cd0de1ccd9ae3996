#!/usr/bin/env bash
# Builds the Debian package from this checkout and leaves it in the build
# folder: build/package/zorvelt-rml_<version>_<arch>.deb (its path is the last
# line of the output). A release build with Debian's hardening flags, installed
# into a staging folder under /usr, then packed with dpkg-deb.
# The maintainer address is ZRML_MAINTAINER_EMAIL (default below). Its steps
# are shown on standard error as they begin.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
step() { echo "package: $*" >&2; }
step "checking the build's Debian packages"
bash scripts/deps.sh package
jobs=$(zrml_jobs)

build=build/package
root=$PWD
email=${ZRML_MAINTAINER_EMAIL:-zorvelt-rml@example.org}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
step "configuring a release build in $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DZRML_PACKAGING=ON \
  -DZRML_BUILD_TESTS=OFF -DZRML_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
step "building (about a minute from scratch, $jobs jobs)"
cmake --build "$build" -j "$jobs" >/dev/null

version=$(cat "$build/packaging/linux/version")
arch=$(dpkg --print-architecture)
homepage=$(sed -n 's/^ZRML_HOMEPAGE:STRING=//p' "$build/CMakeCache.txt")
stage=$root/$build/stage
rm -rf "$stage"
step "installing into $build/stage"
DESTDIR=$stage cmake --install "$build" --strip >/dev/null
# As dh_strip leaves a binary: no compiler notes (the version section stays).
strip --remove-section=.comment --remove-section=.note "$stage/usr/bin/zorvelt-rml" "$stage/usr/bin/zorvelt-rml-cli"

doc=$stage/usr/share/doc/zorvelt-rml
install -d -m 755 "$doc"
install -m 644 packaging/linux/debian/copyright "$doc/copyright"
sed -e "s/@VERSION@/$version/g" -e "s/@MAINTAINER_EMAIL@/$email/g" \
  -e "s/@DATE@/$(date -R -u -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}")/g" packaging/linux/debian/changelog.in |
  gzip -9n >"$doc/changelog.gz"
chmod 644 "$doc/changelog.gz"

step "writing the package's control files"
# Libraries the programs link: dpkg-shlibdeps wants a source package around it.
shlibs_dir=$(mktemp -d)
trap 'rm -rf "$shlibs_dir"' EXIT
mkdir -p "$shlibs_dir/debian"
printf 'Source: zorvelt-rml\n\nPackage: zorvelt-rml\nArchitecture: any\n' >"$shlibs_dir/debian/control"
shlibs=$(cd "$shlibs_dir" && dpkg-shlibdeps -O "$stage/usr/bin/zorvelt-rml" "$stage/usr/bin/zorvelt-rml-cli" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')

install -d -m 755 "$stage/DEBIAN"
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@MAINTAINER_EMAIL@/$email/" -e "s/@SIZE@/$size/" \
  -e "s|@SHLIBS@|$shlibs|" -e "s|@HOMEPAGE@|$homepage|" packaging/linux/debian/control.in >"$stage/DEBIAN/control"
(cd "$stage" && find etc -type f -printf '/%p\n' | sort) >"$stage/DEBIAN/conffiles"
install -m 755 packaging/linux/debian/preinst "$stage/DEBIAN/preinst"
(cd "$stage" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z | xargs -0 md5sum) \
  >"$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/conffiles" "$stage/DEBIAN/md5sums"
find "$stage" -type d -exec chmod 755 {} +

deb=$root/$build/zorvelt-rml_${version}_${arch}.deb
rm -f "$root/$build"/zorvelt-rml_*.deb
step "packing $(basename "$deb")"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
