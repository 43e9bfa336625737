#!/usr/bin/env bash
# The layering of src/ (ARCHITECTURE.md): the folders each file of a folder may include, by its
# #include lines, quoted or in <...> when they name a folder of the table. Run by ctest as
# include_layers; prints every include that breaks a rule. CMakeLists.txt links the folders'
# libraries by the same table.
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}

# Folder: the folders (or single headers) its files may include. The calculator reads its
# numbers with the platform's one reader of decimal numbers, which knows no precision.
declare -A allowed=(
  [core]="core platform/decimal_number.hpp"
  [platform]="platform"
  [journal]="core platform journal"
  [loop]="core platform journal loop"
  [points]="core platform loop points"
  [cogo]="core platform loop cogo"
  [traverse]="core platform loop traverse"
  [curves]="core platform loop curves"
  [tools]="core platform loop tools"
  [exchange]="core platform loop exchange"
  [adjust]="core platform loop adjust"
  [app]="core platform loop app points cogo traverse curves tools exchange adjust"
)
# Files directly in src/ (main.cpp) start the program: the options, the loop, the platform and the
# generated message total.
allowed_root="app core loop platform"

# An #include <...> that names one of these folders is the project's.
project_folders=" ${!allowed[*]} "

status=0
while IFS= read -r file; do
  rel=${file#"$src"/}
  folder=${rel%%/*}
  if [[ $rel == */* ]]; then
    if [[ -z ${allowed[$folder]+set} ]]; then
      echo "$rel: the folder $folder has no rule in tools/check-includes.sh"
      status=1
      continue
    fi
    rule=${allowed[$folder]}
  else
    rule=$allowed_root
  fi
  while IFS= read -r line; do
    form=${line:0:1}
    included=${line:1}
    target=${included%%/*}
    if [[ $form == '<' ]]; then
      [[ $included == */* && $project_folders == *" $target "* ]] || continue
      shown="<$included>"
    else
      shown="\"$included\""
      if [[ $included != */* ]]; then
        # A generated header of the build folder (message_total.hpp), main.cpp only.
        [[ $rel != */* ]] && continue
        echo "$rel: #include $shown names no folder"
        status=1
        continue
      fi
    fi
    if [[ " $rule " != *" $target "* && " $rule " != *" $included "* ]]; then
      echo "$rel: #include $shown: $folder may include only: $rule"
      status=1
    fi
  done < <(sed -n -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/"\1/p' \
    -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/<\1/p' "$file")
done < <(find "$src" -name '*.cpp' -o -name '*.hpp' -o -name '*.hpp.in' | sort)
exit $status
