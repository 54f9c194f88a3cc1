#!/usr/bin/env bash
# Writes the fixed groove's export files into a temporary folder and reads them back with
# outside readers.   export-check.sh <pindrel_exportfiles> <python3> <check-export-files.py>
set -eu
tool=$1
python=$2
checker=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/out"
folder=$(HOME=$work TMPDIR=$work/tmp "$tool" "$work/out")
"$python" "$checker" "$folder"
