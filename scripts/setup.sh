# Shared set-up of scripts/run, scripts/test and scripts/bench (sourced, not run).
# Installs the Debian packages that are missing, then configures and builds.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Packages every build needs.
# Qt Charts draws the SSE chart (its CMake package needs libqt6opengl6-dev named
# explicitly); Qt SVG writes pictures saved as SVG; pdftotext (poppler-utils) reads printed PDFs back in the tests;
# desktop-file-utils checks the installed desktop entry in the tests;
# libxlsxwriter writes summaries, which the tests read back with openpyxl;
# zlib1g-dev lets a summary be unpacked and checked before it is named;
# dpkg-dev (dpkg-shlibdeps, dpkg-buildflags), lintian and appstream
# (appstreamcli) make and check the Debian package (scripts/package-check).
# clang-format checks that every C++ file is formatted (a test);
# tolvane-batch reads studies with toml++ and its command line with CLI11, and
# spreads a study over Open MPI ranks (the tests run it under mpirun).
tolvane_packages=(g++ cmake ninja-build pkg-config libgtest-dev qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev poppler-utils desktop-file-utils libxlsxwriter-dev zlib1g-dev python3-openpyxl dpkg-dev lintian appstream libtomlplusplus-dev libcli11-dev openmpi-bin libopenmpi-dev clang-format)
# scripts/cluster-check stands up a one-node Slurm on this machine.
tolvane_cluster_packages=(slurm-wlm munge)
# The fuzz target (scripts/fuzz) is built with clang when it is there; libFuzzer
# and clang's sanitizer runtimes are only a recommendation of clang, which
# --no-install-recommends leaves out.
tolvane_fuzz_packages=(clang libclang-rt-dev)

install_missing_packages() {
  local missing=()
  for package in "$@"; do
    [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" = "install ok installed" ] \
      || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_and_build BUILD_DIR [cmake options...]
configure_and_build() {
  local build_dir=$1; shift
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
  else
    cmake "$build_dir" "$@" > /dev/null
  fi
  cmake --build "$build_dir" -j "$(nproc)"
}
