#!/usr/bin/env bash
# The build folders of scripts/test follow the system packages: a small
# project with a precompiled header over a "system" header is built, the
# header is then rewritten as a package update does (new content, an older
# file time), which Clang refuses and Ninja does not see, and after the
# stamp's packages changed the next build is green without a hand step.
# Arguments: the source folder, the C++ compiler, the cmake program.
set -euo pipefail
SRC=$1
CXX=$2
CMAKE=$3

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# dpkg-query answers from a list the test writes.
mkdir -p "$WORK/bin"
cat >"$WORK/bin/dpkg-query" <<'FAKE'
#!/bin/sh
cat "$RVZ_FAKE_PACKAGES"
FAKE
chmod +x "$WORK/bin/dpkg-query"
export PATH="$WORK/bin:$PATH"
export RVZ_FAKE_PACKAGES="$WORK/packages"
packages() {
  printf 'ii  libc6-dev:amd64 %s\nii  clang 1:14.0-55.7\nii  vim 2:9.0.%s\nrc  gcc-11 11.3.0\n' "$1" "$2" \
    >"$RVZ_FAKE_PACKAGES"
}
packages 2.36-9 1

# shellcheck source=scripts/toolchain-stamp.sh
. "$SRC/scripts/toolchain-stamp.sh"

mkdir -p "$WORK/project/include" "$WORK/project/src"
cat >"$WORK/project/src/CMakeLists.txt" <<CML
cmake_minimum_required(VERSION 3.16)
project(stamp CXX)
add_executable(stamp main.cpp)
target_include_directories(stamp SYSTEM PRIVATE $WORK/project/include)
target_precompile_headers(stamp PRIVATE <rvz_system.h>)
CML
echo 'int main() { return RVZ_SYSTEM - 1; }' >"$WORK/project/src/main.cpp"
echo '#define RVZ_SYSTEM 1' >"$WORK/project/include/rvz_system.h"

cd "$WORK/project"
# One run of the test script's steps: follow the packages, configure, build.
run() {
  rvz_follow_toolchain build
  "$CMAKE" -S src -B build -G Ninja -DCMAKE_CXX_COMPILER="$CXX" >/dev/null
  "$CMAKE" --build build >"$WORK/build.log" 2>&1 || {
    cat "$WORK/build.log"
    return 1
  }
  ./build/stamp
}

run || fail "the first build"
[ "$(cat build/.toolchain)" = "$(printf 'clang 1:14.0-55.7\nlibc6-dev:amd64 2.36-9')" ] ||
  fail "stamp: $(cat build/.toolchain)"

# Unchanged packages, or a change of a package the build does not use: the
# folder is kept as it is.
touch build/kept
run || fail "the second build"
packages 2.36-9 2
run || fail "the build after another package changed"
[ -e build/kept ] || fail "an unchanged build folder was thrown away"

# The update: the header changes under an older time, and a source changes.
echo '#define RVZ_SYSTEM 1 /* updated */' >"$WORK/project/include/rvz_system.h"
touch -d '2001-01-01' "$WORK/project/include/rvz_system.h"
echo 'int main() { return RVZ_SYSTEM + 0 - 1; }' >"$WORK/project/src/main.cpp"
if "$CMAKE" --build build >"$WORK/stale.log" 2>&1; then
  # Only Clang checks the headers behind a precompiled header.
  case "$CXX" in *clang*) fail "the stale precompiled header was taken" ;; esac
else
  grep -q "has been modified since the precompiled header" "$WORK/stale.log" ||
    fail "unexpected failure: $(cat "$WORK/stale.log")"
fi
packages 2.36-9+deb12u14 2
run || fail "the build after the package update"
[ ! -e build/kept ] || fail "the build folder of the old packages was kept"
grep -q '^libc6-dev:amd64 2.36-9+deb12u14$' build/.toolchain || fail "stamp after the update"
echo "PASS"
