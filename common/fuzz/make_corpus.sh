#!/usr/bin/env bash
# Writes the seed archives of the archive fuzz target into corpus/: stored, deflated,
# encrypted (password "pw", as the target opens them), a folder entry and an empty archive.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'hello\n' > a.txt
head -c 600 /dev/zero | tr '\0' 'x' > x.dat
mkdir -p Flash && printf 'f' > Flash/f.bin
export TZ=UTC
touch -d '2020-01-01 00:00:00' a.txt x.dat Flash Flash/f.bin
zip -q -X -0 stored.zip a.txt
zip -q -X -9 deflated.zip a.txt x.dat
zip -q -X -P pw encrypted.zip a.txt x.dat
zip -q -X -r folder.zip Flash
printf 'PK\005\006\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' > empty.zip
mkdir -p "$here/corpus"
cp stored.zip deflated.zip encrypted.zip folder.zip empty.zip "$here/corpus/"
