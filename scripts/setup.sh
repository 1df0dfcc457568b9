#!/usr/bin/env bash
# Installs the Debian packages the project needs when they are missing, then configures and builds.
# Quiet when there is nothing to do. Usage: scripts/setup.sh [--sanitize] [--werror] [--build-dir DIR]
# (--sanitize builds with AddressSanitizer and UndefinedBehaviorSanitizer, without the benchmarks;
# --werror turns compiler warnings into errors, as CI builds)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
sanitize=OFF
werror=OFF
benchmarks=ON
while (($#)); do
  case "$1" in
    --sanitize) sanitize=ON; benchmarks=OFF ;;
    --werror) werror=ON ;;
    --build-dir) build_dir="$2"; shift ;;
    -h|--help) sed -n '2,5p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "setup.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev fonts-dejavu-core
  libenet-dev libmsgpack-cxx-dev nlohmann-json3-dev libsqlite3-dev
  libcurl4-openssl-dev libcpp-httplib-dev libcli11-dev libssl-dev libpq-dev postgresql
  redis-server libhiredis-dev nettle-dev
  python3 bc
  xvfb chromium chromium-driver
  clang
  iproute2 nftables vde2
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing packages. Run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

cached() { grep -s "^$1:" "$build_dir/CMakeCache.txt" | cut -d= -f2; }
if [ ! -f "$build_dir/build.ninja" ] || [ "$(cached BG_SANITIZE)" != "$sanitize" ] || [ "$(cached BG_WERROR)" != "$werror" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBG_SANITIZE="$sanitize" \
    -DBG_WERROR="$werror" -DBG_BENCHMARKS="$benchmarks" >/dev/null
fi
# Ninja shows progress while it works; "no work to do" is not news.
set +e
cmake --build "$build_dir" 2>&1 | grep -v '^ninja: no work to do\.$'
exit "${PIPESTATUS[0]}"
