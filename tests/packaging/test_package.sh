#!/usr/bin/env bash
# The Debian package as CPack makes it from this build: its desktop entry, its AppStream
# metainfo and the package itself pass their validators (lintian without an error), and the
# programs unpacked into a scratch root run there and find their data files.
#   test_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null)
version=$(sed -n 's/^project(Brisklane VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
deb=$scratch/out/brisklane_${version}_amd64.deb
[ -f "$deb" ] || { echo "no $deb"; ls "$scratch/out"; exit 1; }

# The libraries' packages come from dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libfbclient2 libcurl4 firebird3.0-server-core; do
  grep -q "$needed" <<<"$depends" || { echo "Depends lacks $needed: $depends"; exit 1; }
done
lintian --fail-on error --tag-display-limit 0 "$deb"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/ru.kelvanor.Brisklane.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/ru.kelvanor.Brisklane.metainfo.xml"
for f in usr/bin/brisklane usr/bin/brisklane-send usr/bin/brisklane-mkdb \
  usr/share/brisklane/langs/English.ini usr/share/brisklane/translit/English.trs \
  usr/share/brisklane/help/Help.html usr/share/icons/hicolor/scalable/apps/brisklane.svg \
  usr/share/icons/hicolor/128x128/apps/brisklane.png usr/share/man/man1/brisklane.1.gz \
  usr/share/man/man1/brisklane-send.1.gz usr/share/man/man1/brisklane-mkdb.1.gz \
  usr/share/doc/brisklane/examples/systemd/brisklane-birthday.timer \
  usr/share/doc/brisklane/examples/systemd/brisklane-birthday.service; do
  [ -f "$root/$f" ] || { echo "the package lacks /$f"; exit 1; }
done

# The programs find the data files in <root>/usr/share/brisklane, none beside them.
[ ! -e "$root/usr/bin/langs" ]
for program in brisklane brisklane-send; do
  shown=$("$root/usr/bin/$program" --version)
  grep -qx "$program $version" <<<"$shown" || { echo "$shown"; exit 1; }
  grep -qx "data files: $root/usr/share/brisklane" <<<"$shown" || { echo "$shown"; exit 1; }
done
"$root/usr/bin/brisklane" --help | grep -q "brisklane-send"

# A dry run of the unpacked brisklane-send over a demo database made by the unpacked
# brisklane-mkdb, in English: a language file it did not find would be reported.
export XDG_CONFIG_HOME=$scratch/config FIREBIRD_LOCK=$scratch/fblock
mkdir -p "$XDG_CONFIG_HOME" "$FIREBIRD_LOCK"
"$root/usr/bin/brisklane-mkdb" --demo "$scratch/contacts.fdb" >/dev/null
"$root/usr/bin/brisklane-mkdb" --register "$scratch/contacts.fdb" >/dev/null
printf '[params]\r\nLang=English\r\n' >"$root/usr/bin/kyv.ini"
"$root/usr/bin/brisklane-send" --all --text 'Hello, [NAM]!' --dry-run >"$scratch/out.txt" 2>"$scratch/err.txt"
if [ -s "$scratch/err.txt" ]; then
  cat "$scratch/err.txt"
  exit 1
fi
grep -q '^5 messages, 5 parts; nothing was sent.$' "$scratch/out.txt" || { cat "$scratch/out.txt"; exit 1; }
echo "package $deb checked"
