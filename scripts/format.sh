#!/usr/bin/env bash
# Formats every tracked C++ file with the repository's .clang-format (clang-format 14).
#   scripts/format.sh          rewrite the files that are not formatted
#   scripts/format.sh --check  change nothing; list the files that are not formatted, exit 1 if any
# Exits 77 (the test's "skipped") when clang-format 14 is not installed, 2 on bad arguments.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

# Another major version formats some constructs differently, so only 14 is used.
tool=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" --version | grep -q 'version 14\.'; then
    tool=$candidate
    break
  fi
done
if [ -z "$tool" ]; then
  echo "format.sh: clang-format 14 is not installed (sudo apt install clang-format); format check skipped" >&2
  exit 77
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  # An unpacked source tree without git: every C++ file outside the build folders.
  mapfile -t files < <(find . \( -path ./build -o -path ./out -o -path ./.git \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi

[ ${#files[@]} -gt 0 ] || { echo "format.sh: no C++ files found" >&2; exit 2; }
if [ "$check" -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P 4 "$tool" -i --style=file
  exit 0
fi

# Each file's formatted text against the file itself, a few files at once.
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" | xargs -0 -r -n 20 -P 4 bash -c \
  'for f; do "$0" --style=file "$f" | cmp -s - "$f" || echo "$f"; done' "$tool" | sort)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "Not formatted (run scripts/format.sh):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "All ${#files[@]} C++ files are formatted."
