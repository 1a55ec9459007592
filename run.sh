#!/usr/bin/env bash
# Installs what is missing, builds SQlite Delvorant, registers it with the desktop
# for SQLite files, and starts it. Database files named here are opened at start.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Let moc rescan, so a header added since the last build is never missed.
find build -path "*_autogen/timestamp" -delete 2>/dev/null || true
cmake --build build --target sqlite-delvorant

apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
cat > "$apps/sqlite-delvorant.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=SQlite Delvorant
Comment=Browse and edit SQLite database files
Exec="$PWD/build/sqlite-delvorant" %F
Icon=$PWD/resources/AppIcon.png
Terminal=false
Categories=Development;Database;
MimeType=application/vnd.sqlite3;application/x-sqlite3;
DESKTOP
command -v update-desktop-database >/dev/null && update-desktop-database "$apps" 2>/dev/null || true

exec ./build/sqlite-delvorant "$@"
