#!/usr/bin/env bash
# Set-up, build, run and test in one place.
#   ./dev.sh run    install what is missing, build, start the program here
#   ./dev.sh test   install what is missing, build, run every test
#   ./dev.sh build  install what is missing and build
#   ./dev.sh package  install what is missing, build, and build the Debian package (qhs_*.deb)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${QHS_BUILD_DIR:-$here/build}"

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-serialport-dev libqt6sql6-sqlite libgl-dev
  libqt6sql6-psql libpq-dev postgresql libsecret-tools
  libxlsxwriter-dev zlib1g-dev libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth poppler-utils fonts-dejavu-core chromium libxml2-utils python3
  dpkg-dev file lintian
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Instalando: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build_all() {
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j 2
}

cmd="${1:-run}"
case "$cmd" in
  run)
    install_missing
    build_all
    exec "$build/bin/qhs"
    ;;
  test)
    install_missing
    build_all
    cd "$build"
    ctest --output-on-failure -j 2 --timeout 600
    ;;
  build)
    install_missing
    build_all
    ;;
  package)
    install_missing
    build_all
    (cd "$build" && cpack -G DEB)
    ls "$build"/qhs_*.deb
    ;;
  *)
    echo "uso: $0 run|test|build|package" >&2
    exit 2
    ;;
esac
