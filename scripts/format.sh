#!/usr/bin/env bash
# Formats every C++, Objective-C++ source and header of the tree with the tree's .clang-format,
# or with --check, changes nothing and fails naming the files that are not formatted so.
#   scripts/format.sh [--check]
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here" || exit 1
# Another clang-format release may lay the same settings out differently: the tree keeps 14's.
format=clang-format-14
if ! command -v "$format" >/dev/null; then
  echo "format: $format is not installed (scripts/setup.sh installs it)"
  exit 1
fi
# The tracked sources where there is a git checkout, every source below the tree otherwise.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.mm')
else
  mapfile -d '' files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.mm' \) -print0)
fi
if [ "${1:-}" = "--check" ]; then
  # clang-format names each unformatted place as "FILE:LINE:COL: error: ..."; one line per file.
  out=$(printf '%s\0' "${files[@]}" | xargs -0 -r -n 16 -P "$(nproc)" "$format" --dry-run -Werror 2>&1)
  rc=$?
  bad=$(sed -nE 's/^([^: ]+\.(cpp|h|mm)):[0-9]+:[0-9]+: error: .*/\1/p' <<<"$out" | sort -u)
  if [ -n "$bad" ]; then
    echo "format: $(wc -l <<<"$bad") file(s) not formatted (scripts/format.sh formats them):"
    sed 's/^/  /' <<<"$bad"
    exit 1
  fi
  if [ $rc -ne 0 ]; then  # the formatter itself failed (its settings, a file it cannot read)
    echo "format: $format failed:"
    head -n 20 <<<"$out"
    exit 1
  fi
  echo "format: ${#files[@]} files formatted"
  exit 0
fi
printf '%s\0' "${files[@]}" | xargs -0 -r -n 16 -P "$(nproc)" "$format" -i
