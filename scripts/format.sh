#!/usr/bin/env bash
# Formats every C++ file of the tree with .clang-format (clang-format 16 or later: InsertBraces).
# `scripts/format.sh --check` changes nothing and fails when a file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
format="$(command -v clang-format-16 || command -v clang-format)"
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.inc')
if [[ "${1:-}" == "--check" ]]; then
  "$format" --dry-run --Werror "${files[@]}"
else
  "$format" -i "${files[@]}"
fi
