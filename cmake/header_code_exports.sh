#!/bin/sh
# header_code_exports.sh NM ROOT MAP OBJECT...: writes MAP, a linker version
# script that keeps local every function of OBJECT whose source lies outside
# ROOT (the inline functions of Qt's and the standard library's headers),
# and exports the rest. Functions with no source line (those the compiler
# wrote itself, such as an implicit destructor) stay exported.
set -eu
nm=$1 root=$2 map=$3
shift 3
"$nm" --line-numbers --defined-only "$@" | awk -F '\t' -v root="$root/" '
  { split($1, f, " ") }
  f[2] ~ /^[TW]$/ && NF > 1 && index($2, root) != 1 { local[f[3]] = 1 }
  END {
    print "{\n  global: *;\n  local:"
    for (name in local) print "    \"" name "\";"
    print "};"
  }' > "$map.new"
mv "$map.new" "$map"
