#!/usr/bin/env bash
# The calculator is compiled twice, once per precision (src/core/precision.hpp): every file of
# the folders compiled twice declares its names in the inline namespace
# KORVELIN_PRECISION_NS inside korvelin, so that the two builds differ in every symbol; a name
# left in plain korvelin would be defined twice, or differently, in one program. Run by ctest
# as precision_namespaces; prints every file that breaks a rule.
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}

# Every folder of src/ but platform/ is compiled twice (CMakeLists.txt).
twice=$(find "$src" -mindepth 1 -maxdepth 1 -type d ! -name platform -printf '%f ' | sort)
# Headers that are the same in both precisions and say so: the failures, the header itself,
# and the program's options with the choice between the two runs.
neutral=" core/errors.hpp core/precision.hpp loop/program.hpp "

status=0
fail() {
  echo "$1"
  status=1
}
for folder in $twice; do
  [[ -d $src/$folder ]] || continue
  while IFS= read -r file; do
    rel=${file#"$src"/}
    [[ $neutral == *" $rel "* ]] && continue
    if grep -q '^namespace korvelin' "$file" &&
      ! grep -Pzq '(^|\n)namespace korvelin \{\ninline namespace KORVELIN_PRECISION_NS \{\n' "$file"; then
      fail "$rel: compiled twice, it opens namespace korvelin { inline namespace KORVELIN_PRECISION_NS {"
    fi
    grep -q 'KORVELIN_PRECISION_NS' "$file" || continue
    # The macro comes from core/precision.hpp: included directly, or through the first include,
    # a header of these folders (which, but the failures, all have it in turn).
    first=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
      head -1)
    grep -q '^#include "core/precision.hpp"' "$file" && continue
    if [[ $first == core/errors.hpp || " $twice " != *" ${first%%/*} "* ]]; then
      fail "$rel: include core/precision.hpp, or first a header of: $twice"
    fi
  done < <(find "$src/$folder" -name '*.cpp' -o -name '*.hpp' | sort)
done
# The platform is compiled once and knows no precision.
if grep -rlE 'KORVELIN_PRECISION_NS|\bReal\b|core/precision.hpp' "$src/platform"; then
  fail "platform/: the files above name the precision; the platform is compiled once"
fi
exit $status
