#!/usr/bin/env bash
# make-sample.sh FOLDER: fills FOLDER with the demo's sample files: several clean ones and one
# that carries the marker text of the starter database (quarvel-demo.ndb). Nothing in it is
# harmful; the marker is plain text.
set -euo pipefail
folder="${1:?usage: make-sample.sh FOLDER}"
mkdir -p "$folder/documents/notes" "$folder/downloads"

printf 'Quarterly figures\nrevenue 1200\ncosts 800\n' >"$folder/documents/report.txt"
printf '# shopping\n- bread\n- milk\n' >"$folder/documents/notes/list.md"
printf '#!/bin/sh\necho "hello from a clean script"\n' >"$folder/downloads/hello.sh"
head -c 65536 /dev/urandom >"$folder/downloads/random.bin"
printf 'name,size\nalpha,1\nbeta,2\n' >"$folder/documents/table.csv"

# The one file the starter database detects.
printf 'This file stands in for something harmful.\n%s\n' \
  'QUARVEL-DEMO-SAMPLE-5d1e: harmless marker text of the quarvel demo' >"$folder/downloads/invoice-copy.txt"
