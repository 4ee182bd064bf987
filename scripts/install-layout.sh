#!/usr/bin/env bash
# install-layout.sh SOURCE PROGRAM_FOLDER WRITEABLE_FOLDER
# Lays out a default installation. The read-only ini file and the writeable
# folder are made once and then left to the user; the resource file and the
# help folder are refreshed on every call, since they grow with the program.
set -euo pipefail
src="$1"; prog="$2"; write="$3"
mkdir -p "$prog" "$write/images"

if [ ! -f "$prog/tarvex7.ini" ]; then
    cat > "$prog/tarvex7.ini" <<INI
; Read-only settings of this installation. Folder values end with '/'.
[ZO34]
Company=Tarvex
HelpDir=$prog/help/
HomeDir=$prog/
Splash=DejaVu Sans,480,200
Title=Tarvex
WriteDir=$write/
INI
fi
[ -f "$write/tarvexw.ini" ] || printf '[ZO34]\n' > "$write/tarvexw.ini"

cp "$src/resources/zo.dat" "$prog/zo.dat.tmp" && mv "$prog/zo.dat.tmp" "$prog/zo.dat"
rm -rf "$prog/help.tmp"
cp -r "$src/resources/help" "$prog/help.tmp"
rm -rf "$prog/help"
mv "$prog/help.tmp" "$prog/help"
