#!/usr/bin/env bash
# Installs what SQlite Delvorant needs to build, run and test on Debian 12.
# Idempotent: when every package is present it only checks and returns.
# Root is used only for apt (directly when already root, else through sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlcipher-dev sqlcipher zlib1g-dev
  fonts-liberation2
  # The key sign before key-like field names (U+1F511) is in no other installed
  # font; without this one it shows as a missing-glyph box.
  fonts-symbola
  xvfb xauth xdotool poppler-utils sqlite3 python3
)
sqlcipher_packages="sqlcipher libsqlcipher-dev libsqlcipher1"

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

sqlcipher_is_4() {
  local v
  v=$(dpkg-query -W -f='${Version}' libsqlcipher-dev 2>/dev/null || true)
  [[ "$v" == 4* ]]
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ] && sqlcipher_is_4; then
  exit 0
fi

# The mirror the machine already uses for bookworm, read from its own sources.
mirror=""
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  mirror=$(awk '
    /^[[:space:]]*$/ { if (uris != "" && suites ~ /(^| )bookworm( |$)/) { print uris; exit } uris=""; suites=""; next }
    /^URIs:/   { sub(/^URIs:[[:space:]]*/, ""); uris=$1 }
    /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites=$0 }
    END { if (uris != "" && suites ~ /(^| )bookworm( |$)/) print uris }' "$f" | head -n1)
  [ -n "$mirror" ] && break
done
if [ -z "$mirror" ]; then
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } if ($(i+1) == "bookworm") { print $i; exit } }')
fi
if [ -z "$mirror" ]; then
  echo "install-deps: no bookworm entry found in the apt sources" >&2
  exit 1
fi

backports=/etc/apt/sources.list.d/sqlitedelvorant-backports.sources
pin=/etc/apt/preferences.d/sqlitedelvorant-sqlcipher
if [ ! -f "$backports" ] || ! grep -qF "$mirror" "$backports"; then
  printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' "$mirror" |
    as_root tee "$backports" >/dev/null
fi
# Only the SQLCipher packages come from backports; everything else stays on bookworm.
printf 'Package: %s\nPin: release n=bookworm-backports\nPin-Priority: 990\n' "$sqlcipher_packages" |
  as_root tee "$pin" >/dev/null

export DEBIAN_FRONTEND=noninteractive
as_root apt-get update -qq
as_root apt-get install -y -qq --no-install-recommends "${packages[@]}"

if ! sqlcipher_is_4; then
  echo "install-deps: libsqlcipher-dev is $(dpkg-query -W -f='${Version}' libsqlcipher-dev), want 4.x" >&2
  exit 1
fi
