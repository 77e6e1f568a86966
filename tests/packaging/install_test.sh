#!/usr/bin/env bash
# Installs into a temporary prefix and checks what a desktop needs of it: the program, its data
# and module where the program looks, a desktop entry and metainfo that Debian's validators
# accept, the icons; and that a prefix that cannot be written fails first, with a clear message.
#   install_test.sh BUILD_DIR
set -euo pipefail
build="$1"
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "install"; }

app=example.zembrite.Capture
for f in bin/zembrite-capture lib/zembrite-capture/zembrite-sound.so lib/zembrite-capture/zembrite-ocr.so \
  share/zembrite-capture/ZBLogo.png share/zembrite-capture/Tips.db share/zembrite-capture/GrabletHelp.html \
  share/applications/$app.desktop share/metainfo/$app.metainfo.xml share/icons/hicolor/scalable/apps/$app.svg; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/zembrite-capture" ] || fail "the program is not executable"
for size in 16 22 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png"
  [ -f "$png" ] || fail "no ${size}px icon"
  # The PNG header's width and height (bytes 17-24) say the size the folder promises.
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  [ "$dims" = "${size}x${size}" ] || fail "the ${size}px icon is $dims"
done
# A build-tree run path would let the installed program load libraries from there.
if readelf -d "$prefix/bin/zembrite-capture" | grep -qiE 'R(UN)?PATH'; then
  fail "the installed program keeps a run path: $(readelf -d "$prefix/bin/zembrite-capture" | grep -iE 'R(UN)?PATH')"
fi

desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" || fail "appstreamcli validate"
grep -qx 'Exec=zembrite-capture' "$prefix/share/applications/$app.desktop" || fail "Exec"
grep -qx 'StartupWMClass=ZembriteScreenCapturePanel' "$prefix/share/applications/$app.desktop" ||
  fail "StartupWMClass is not the panel's class"
grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$prefix/share/metainfo/$app.metainfo.xml" ||
  fail "the metainfo does not name the desktop entry"

# Prefixes that cannot be written: the install stops before copying anything, naming the prefix.
touch "$tmp/a-file"
bad=("$tmp/a-file/usr")
if [ "$(id -u)" -ne 0 ]; then # root writes through permissions
  mkdir "$tmp/read-only"
  chmod 555 "$tmp/read-only"
  bad+=("$tmp/read-only/usr")
fi
for p in "${bad[@]}"; do
  if cmake --install "$build" --prefix "$p" >"$tmp/bad.log" 2>&1; then
    fail "installing into $p succeeded"
  fi
  # CMake wraps its messages: join the lines before looking.
  tr '\n' ' ' <"$tmp/bad.log" | tr -s ' ' | grep -qF "Cannot install Zembrite Capture into $p:" || { cat "$tmp/bad.log"; fail "no clear message for $p"; }
  grep -q "Installing:" "$tmp/bad.log" && fail "files were copied before the failure for $p"
done
echo "installed tree and unwritable prefixes checked"
