#!/usr/bin/env bash
# The README's test command on a fresh Debian 13 (trixie) machine: a minbase root holding only
# git, make and ca-certificates, run in a mount and PID namespace of its own (whatever it starts
# ends with it), with a fresh clone of this repository's HEAD (commit what is to be checked).
#
#   bash .ci/debian13.sh [root] [user] [includes] [--keep]   (all three when none is named)
#
#   root      `make test` as root on a fresh root: installs what the tests need, runs every test.
#   user      a normal user's `make test` on another fresh root: it stops and names the install
#             command; once root has run that, it passes with the root-only tests skipped.
#   includes  `make includes` (every file includes what it uses), in the root check after its
#             `make test`.
#
# Needs root, debootstrap and util-linux. The pristine root is made once (about half a minute)
# and kept, with the packages the checks download, in $TAMROVEX_CI_CACHE (/var/cache/tamrovex-ci),
# made again when a month old; each check runs on a fresh copy of it under $TMPDIR, removed
# afterwards unless --keep. DEBIAN_MIRROR and DEBIAN_SECURITY_MIRROR name the mirrors; by default
# those of this machine's own apt sources.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${TAMROVEX_CI_CACHE:-/var/cache/tamrovex-ci}
suite=trixie
pristine=$cache/$suite-minbase.tar

checks=()
keep=0
for arg in "$@"; do
  case $arg in
    root | user | includes) checks+=("$arg") ;;
    --keep) keep=1 ;;
    *) echo "debian13: unknown argument $arg (root, user, includes, --keep)" >&2; exit 2 ;;
  esac
done
[ ${#checks[@]} -gt 0 ] || checks=(root user includes)

if [ "$(id -u)" -ne 0 ]; then
  echo "debian13: needs root (debootstrap, chroot, mounts)" >&2
  exit 1
fi
if ! command -v debootstrap >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq debootstrap >&2
fi
for tool in unshare chroot flock debootstrap; do
  command -v "$tool" >/dev/null 2>&1 || { echo "debian13: $tool is missing" >&2; exit 1; }
done

# The URI of this machine's apt source for the suite ($1, e.g. bookworm-security), one-line or
# deb822 format.
host_source() {
  local want=$1 f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v s="$want" '{ line = $0; sub(/\[[^]]*\]/, "", line); split(line, w)
                        if (w[1] == "deb" && w[3] == s) { print w[2]; exit } }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v s="$want" 'BEGIN { RS = "" }
      { uri = ""; hit = 0; n = split($0, line, "\n")
        for (k = 1; k <= n; k++) {
          m = split(line[k], w, /[ \t]+/)
          if (w[1] == "URIs:") uri = w[2]
          if (w[1] == "Suites:") for (j = 2; j <= m; j++) if (w[j] == s) hit = 1
        }
        if (hit && uri != "") { print uri; exit } }' "$f"
  done
}
codename=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
if [ -z "${DEBIAN_MIRROR:-}" ] && [ -n "$codename" ]; then
  DEBIAN_MIRROR=$(host_source "$codename" | head -n 1)
fi
if [ -z "${DEBIAN_SECURITY_MIRROR:-}" ] && [ -n "$codename" ]; then
  DEBIAN_SECURITY_MIRROR=$(host_source "$codename-security" | head -n 1)
fi
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}

# The pristine root: debootstrap's minbase with git, make and ca-certificates, the apt sources
# and /etc/hosts that an installed machine has, and a policy-rc.d that keeps the services the
# packages bring (smbd, cupsd) from starting in the chroot, as a container's does.
make_pristine() {
  local tmp
  tmp=$(mktemp -d "$cache/new.XXXXXX")
  echo "debian13: making a $suite minbase root from $mirror" >&2
  if ! debootstrap --variant=minbase --include=git,make,ca-certificates "$suite" "$tmp/root" \
    "$mirror" >"$tmp/debootstrap.log" 2>&1; then
    tail -n 30 "$tmp/debootstrap.log" >&2
    rm -rf "$tmp"
    return 1
  fi
  rm -f "$tmp/root/etc/apt/sources.list"
  cat >"$tmp/root/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$tmp/root/etc/hosts"
  printf '#!/bin/sh\nexit 101\n' >"$tmp/root/usr/sbin/policy-rc.d"
  chmod 755 "$tmp/root/usr/sbin/policy-rc.d"
  rm -rf "$tmp/root/var/cache/apt/archives/"*.deb "$tmp/root/var/lib/apt/lists/"*_*
  tar -C "$tmp/root" -cf "$tmp/root.tar" .
  mv "$tmp/root.tar" "$pristine"
  rm -rf "$tmp"
}

mkdir -p "$cache/archives"
exec 9>"$cache/lock"
flock 9
if [ ! -s "$pristine" ] || [ -n "$(find "$pristine" -mtime +30)" ]; then
  make_pristine
fi
flock -u 9

# The packages downloaded before go into a fresh root ($1, linked where the file system allows),
# so that a run fetches only what is new; afterwards, keep_archives takes the new ones back and
# lets go of those the root's apt-get autoclean removed. Each root has its own apt lock.
seed_archives() {
  local into=$1/var/cache/apt/archives f
  for f in "$cache/archives"/*.deb; do
    [ -e "$f" ] || continue
    ln "$f" "$into/" 2>/dev/null || cp "$f" "$into/"
  done
  ls "$into" | grep '\.deb$' >"$1/.seeded" || true
}
keep_archives() {
  local from=$1/var/cache/apt/archives name f
  while read -r name; do
    [ -e "$from/$name" ] || rm -f "$cache/archives/$name"
  done <"$1/.seeded"
  for f in "$from"/*.deb; do
    [ -e "$f" ] || continue
    name=${f##*/}
    [ -e "$cache/archives/$name" ] && continue
    { ln "$f" "$cache/archives/.$name.$$" 2>/dev/null || cp "$f" "$cache/archives/.$name.$$"; } &&
      mv "$cache/archives/.$name.$$" "$cache/archives/$name"
  done
}

# Runs the script $2 as root inside a fresh copy of the pristine root, in namespaces of its own,
# after the clone of HEAD into $1 (a path inside the root) for the owner $3 (a user the script
# makes when not root).
run_in_root() {
  local clone=$1 script=$2 owner=$3 work status=0
  work=$(mktemp -d "${TMPDIR:-/var/tmp}/tamrovex-debian13.XXXXXX")
  tar -C "$work" -xf "$pristine"
  cp -L /etc/resolv.conf "$work/etc/resolv.conf"
  seed_archives "$work"
  mkdir -p "$work$(dirname "$clone")"
  git clone -q --no-hardlinks --no-checkout "$repo" "$work$clone"
  git -C "$work$clone" checkout -q --detach "$(git -C "$repo" rev-parse HEAD)"
  printf '%s\n' "set -euo pipefail" "owner=$owner" "clone=$clone" "$script" >"$work/debian13-check"
  # A real root is a mount point (the tests that mount a file system of their own make their
  # mounts private from /).
  unshare --mount --pid --fork --kill-child bash -c '
    set -e
    r=$1
    mount --bind "$r" "$r"
    mount -t proc proc "$r/proc"
    mount --rbind /sys "$r/sys"
    mount --rbind /dev "$r/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$r/dev/shm"
    exec chroot "$r" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      /bin/bash /debian13-check </dev/null' inner "$work" || status=$?
  keep_archives "$work"
  if [ "$keep" = 1 ]; then
    echo "debian13: the root is kept in $work" >&2
  else
    rm -rf "$work"
  fi
  return "$status"
}

root_check='
cd "$clone"
echo "debian13: make test as root" >&2
make test 2>&1 | tee /tmp/test.log
if grep -q "(Skipped)" /tmp/test.log; then
  echo "debian13: as root every test runs, but some were skipped" >&2
  exit 1
fi
if [ "${with_includes:-0}" = 1 ]; then
  echo "debian13: make includes" >&2
  make includes
fi
apt-get autoclean -qq
'

user_check='
useradd --create-home --shell /bin/bash "$owner"
chown -R "$owner:" "$clone"
as_user() { runuser -l "$owner" -c "cd $clone && $1"; }
echo "debian13: make test as $owner, before the packages are installed" >&2
if as_user "make test" >/tmp/first.log 2>&1; then
  cat /tmp/first.log >&2
  echo "debian13: make test went on without the packages it needs" >&2
  exit 1
fi
cat /tmp/first.log >&2
command=$(sed -n "s/^Install them with:  sudo //p" /tmp/first.log)
case $command in
  "bash tests/install_deps.sh test") ;;
  *) echo "debian13: make test did not name the install command" >&2; exit 1 ;;
esac
echo "debian13: root runs $command" >&2
(cd "$clone" && $command)
echo "debian13: make test as $owner" >&2
as_user "make test" 2>&1 | tee /tmp/second.log
grep -q "needs root: " /tmp/second.log || { echo "debian13: no root-only test was skipped" >&2; exit 1; }
apt-get autoclean -qq
'

started=$SECONDS
has() { local c; for c in "${checks[@]}"; do [ "$c" = "$1" ] && return 0; done; return 1; }
with_includes=0
has includes && with_includes=1
if has root || has includes; then
  run_in_root /root/tamrovex "with_includes=$with_includes$root_check" root
  echo "debian13: root's make test passed ($((SECONDS - started)) s so far)" >&2
fi
if has user; then
  run_in_root /home/tvxuser/tamrovex "$user_check" tvxuser
  echo "debian13: the normal user's make test passed ($((SECONDS - started)) s so far)" >&2
fi
