#!/usr/bin/env bash
# Installs the Debian packages that a make target needs and that this machine lacks: `build` (the
# program), `test` (the build, the tests and the real Samba, CUPS and tmux they check against),
# `bench`, `fuzz`, `tidy` (clang-tidy 14 for tests/clang_tidy.sh), `includes` (clang-tidy for
# tests/check_includes.sh). Used by `make run`, `make test`, `make bench`, `make fuzz`,
# `make tidy`, `make includes` and so .ci/run. Where it cannot install (not root, no apt-get) it
# names the one command to run and fails, so that nothing is built half set up.
set -euo pipefail

build=(cmake g++ make libncurses-dev libsqlite3-dev)
base=("${build[@]}" libgtest-dev googletest man-db sqlite3)
tmux=(tmux)
samba=(samba smbclient)
# cupsd's socket backend comes with `cups` (`cups-daemon` alone lacks it); its recommends
# (filters, drivers, avahi) are not needed.
cups=(cups cups-client)
bench=("${build[@]}" libbenchmark-dev hyperfine sqlite3)
includes=(clang-tidy)
# clang's libFuzzer runtime is only recommended by clang's packages; libclang-rt-dev follows the
# default clang of the release (14 on Debian 12, 19 on Debian 13).
fuzz=("${build[@]}" clang libclang-rt-dev)
# clang-tidy brings run-clang-tidy with it.
tidy=("${build[@]}" clang-tidy)

missing=()
plain=()   # installed with their recommends
lean=()    # installed without
want() {
  local kind=$1; shift
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 && continue
    missing+=("$p")
    if [ "$kind" = lean ]; then lean+=("$p"); else plain+=("$p"); fi
  done
}

[ $# -gt 0 ] || set -- test
for target in "$@"; do
  case $target in
    build) want plain "${build[@]}" ;;
    test)
      want plain "${base[@]}"
      # TAMROVEX_WITHOUT leaves the tests of these components out, and so their packages.
      case ",${TAMROVEX_WITHOUT:-}," in *,tmux,*) ;; *) want plain "${tmux[@]}" ;; esac
      case ",${TAMROVEX_WITHOUT:-}," in *,samba,*) ;; *) want plain "${samba[@]}" ;; esac
      case ",${TAMROVEX_WITHOUT:-}," in *,cups,*) ;; *) want lean "${cups[@]}" ;; esac
      ;;
    bench) want plain "${bench[@]}" ;;
    fuzz) want lean "${fuzz[@]}" ;;
    tidy) want lean "${tidy[@]}" ;;
    includes) want lean "${includes[@]}" ;;
    *) echo "install_deps: unknown target $target (build, test, bench, fuzz, tidy or includes)" >&2; exit 2 ;;
  esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg >/dev/null; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with:  sudo bash tests/install_deps.sh $*" >&2
  echo "(or leave the real-component tests out: TAMROVEX_WITHOUT=samba,cups,tmux; see README)" >&2
  exit 1
fi

echo "Installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
[ ${#plain[@]} -eq 0 ] || apt-get install -y -qq "${plain[@]}"
[ ${#lean[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${lean[@]}"
