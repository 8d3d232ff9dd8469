# shellcheck shell=bash
# Sourced by scripts/test: keeps each build folder in step with the system
# packages it was built with.
#
# A package update rewrites system headers with the package's own (older)
# file times. Ninja then rebuilds nothing of what depends on them, Clang
# refuses every precompiled header made before the update ("file ... has been
# modified since the precompiled header ... was built"), and objects compiled
# against the old headers would be linked with the new libraries. So a build
# folder remembers the versions of the compilers and development packages in
# its file ".toolchain", and a folder built with other versions starts afresh.

# The installed packages a build depends on, one "name version" a line, sorted:
# the compilers and their runtime headers, CMake, Ninja and every development
# package. Empty where there is no dpkg.
rvz_toolchain_stamp() {
  command -v dpkg-query >/dev/null 2>&1 || return 0
  dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package} ${Version}\n' 2>/dev/null |
    awk '$1 == "ii" && $2 ~ /(-dev(-tools)?(:.*)?$|^(clang|libclang|llvm|libllvm|lld|gcc|g\+\+|cpp|cmake|ninja-build)([-:].*)?$)/ {
      print $2, $3
    }' | LC_ALL=C sort
}

# rvz_follow_toolchain DIR...: removes each build folder whose stamp is not
# that of the installed packages (or that has none) and leaves every folder
# with the current stamp. A folder already in step is not touched.
rvz_follow_toolchain() {
  local stamp dir
  stamp=$(rvz_toolchain_stamp)
  for dir in "$@"; do
    if [ -f "$dir/.toolchain" ] && [ "$(cat "$dir/.toolchain")" = "$stamp" ]; then
      continue
    fi
    if [ -e "$dir" ]; then
      echo "$dir was built with other system packages: it is built afresh"
      rm -rf "$dir"
    fi
    mkdir -p "$dir"
    printf '%s\n' "$stamp" >"$dir/.toolchain"
  done
}
