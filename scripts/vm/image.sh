#!/usr/bin/env bash
# Builds the emulated test machine into DEST (setup.sh calls it once, on a
# machine that runs no 32-bit code): a Debian root of this machine's own
# release and apt sources with 32-bit Wine, CMake (for ctest), Xvfb, xauth,
# xdotool and xwd; a kernel and a small initramfs that boots from a virtio
# disk; and a Wine prefix made once inside it. Everything is built in a
# temporary folder beside DEST and renamed into place at the end, so an
# interrupted build never leaves a half image. Needs root (debootstrap,
# chroot).
#   image.sh DEST STAMP
set -euo pipefail
dest=$1 stamp=$2
vmsrc="$(cd "$(dirname "$0")" && pwd)"
cache="$(dirname "$dest")"
log="$cache/vm-build.log"
work=
mounted=()

say() { echo "setup: $*"; }
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  mounted=()
}
step=""
finish() {
  local rc=$?
  unmount_all
  if [ "$rc" -ne 0 ]; then
    if grep -qi 'no space left on device' "$log" 2>/dev/null; then
      say "the disk under $cache is full; free 6 GiB there (or set PALRING_CACHE to a larger disk) and run the command again"
    else
      say "building the emulated test machine failed while $step; see $log, then run the command again"
    fi
  fi
  [ -n "$work" ] && rm -rf "$work"
  exit "$rc"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

[ "$(id -u)" -eq 0 ] || { step="checking rights"; say "building the emulated test machine needs root (debootstrap, chroot): run the command as root"; exit 1; }
mkdir -p "$cache"
free_kib=$(df -Pk "$cache" | awk 'NR == 2 { print $4 }')
if [ "${free_kib:-0}" -lt $((6 * 1024 * 1024)) ]; then
  step="checking space"
  say "the emulated test machine needs 6 GiB free under $cache ($((free_kib / 1024)) MiB free); free space or set PALRING_CACHE to a larger disk"
  exit 1
fi
: >"$log"
work=$(mktemp -d "$cache/.vm-build.XXXXXX")
root="$work/root"
out="$work/vm"
mkdir -p "$root" "$out"

# The machine's own apt sources, as "URI SUITE" pairs: one-line entries and
# deb822 stanzas. No mirror is named here; the guest gets this machine's.
apt_entries() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -E 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" { print $2, $3 }'
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v RS= '{
      t = u = s = ""; on = 1; n = split($0, L, "\n")
      for (i = 1; i <= n; i++) {
        if (L[i] ~ /^Types:/) t = L[i]; else if (L[i] ~ /^URIs:/) u = L[i]
        else if (L[i] ~ /^Suites:/) s = L[i]; else if (L[i] ~ /^Enabled: *[Nn]o/) on = 0
      }
      if (!on || t !~ /[: ]deb( |$)/) next
      sub(/^URIs: */, "", u); sub(/^Suites: */, "", s)
      nu = split(u, U, " "); ns = split(s, S, " ")
      for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++) print U[a], S[b]
    }' "$f"
  done
}
# shellcheck disable=SC1091
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
step="reading the apt sources"
[ -n "$codename" ] || { say "this machine's release has no code name in /etc/os-release; cannot choose the guest's release"; exit 1; }
mirror=$(apt_entries | awk -v c="$codename" '$2 == c { print $1; exit }')
[ -n "$mirror" ] || { say "no apt source of this machine serves '$codename'; add one (apt-get must work) and run the command again"; exit 1; }

t0=$(date +%s)
step="making the Debian root (debootstrap)"
say "emulated machine 1/4: Debian $codename root from this machine's apt sources (a few minutes)"
debootstrap --variant=minbase --arch=amd64 --include=kmod,procps "$codename" "$root" "$mirror" >>"$log" 2>&1

step="installing Wine, CMake, Xvfb and a kernel in the root"
say "emulated machine 2/4: kernel, Wine (32-bit), CMake, Xvfb in the root"
apt_entries | awk -v c="$codename" '$2 == c || $2 == c "-updates" || $2 == c "-security" { print "deb", $1, $2, "main" }' \
  | sort -u >"$root/etc/apt/sources.list"
for m in proc sys dev dev/pts; do
  case $m in
    proc) mount -t proc proc "$root/proc" ;;
    sys) mount -t sysfs sysfs "$root/sys" ;;
    *) mount --bind "/$m" "$root/$m" ;;
  esac
  mounted+=("$root/$m")
done
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@" >>"$log" 2>&1; }
in_root dpkg --add-architecture i386
in_root apt-get update -q
# The initramfs is made small before the kernel's package makes it: only what
# boots from a virtio disk (9p comes from the root later), zstd-packed.
in_root apt-get install -y -q --no-install-recommends initramfs-tools zstd
printf 'virtio_pci\nvirtio_blk\next4\n' >"$root/etc/initramfs-tools/modules"
sed -i 's/^MODULES=.*/MODULES=list/; s/^COMPRESS=.*/COMPRESS=zstd/' "$root/etc/initramfs-tools/initramfs.conf"
in_root apt-get install -y -q --no-install-recommends linux-image-amd64
in_root apt-get install -y -q --no-install-recommends wine wine32:i386 cmake xvfb xauth xdotool x11-apps \
  binutils-mingw-w64-i686
in_root apt-get clean
rm -rf "$root"/var/lib/apt/lists/* "$root"/usr/share/doc "$root"/usr/share/man "$root/usr/sbin/policy-rc.d"
unmount_all

step="adding the guest's init"
install -m 755 "$vmsrc/guest-init" "$root/sbin/palring-init"
mkdir -p "$root/opt/palring"
i686-w64-mingw32-gcc -O2 -s -o "$root/opt/palring/idle32.exe" "$vmsrc/idle32.c" >>"$log" 2>&1
cp "$root"/boot/vmlinuz-* "$out/vmlinuz"
cp "$root"/boot/initrd.img-* "$out/initrd.img"

step="writing the disk image"
say "emulated machine 3/4: disk image"
mkfs.ext4 -q -F -L palring -d "$root" "$out/root.img" 4G >>"$log" 2>&1
rm -rf "$root"

step="making the Wine prefix inside the guest"
say "emulated machine 4/4: first boot, making the Wine prefixes inside it (a minute or two)"
ctl="$work/ctl"
mkdir -p "$ctl"
echo "$ctl" >"$ctl/tree"
cat >"$ctl/cmd" <<'CMD'
wineboot --init && wineserver -w
WINEPREFIX=/opt/wineprefix-x11 wineboot --init && WINEPREFIX=/opt/wineprefix-x11 wineserver -w
wine /opt/palring/idle32.exe
rc=$?
wineserver -w
[ "$rc" -eq 42 ] || { echo "a 32-bit program under the guest's Wine exited $rc, not 42"; exit 1; }
CMD
PALRING_RUN32_TIMEOUT=1800 "$vmsrc/boot.sh" "$out" "$ctl" --persist >>"$log" 2>&1

echo "$stamp" >"$out/stamp"
rm -rf "$dest"
mv "$out" "$dest"
# Images of earlier recipes are only in the way now.
for old in "$cache"/vm-*; do
  [ "$old" = "$dest" ] || [ ! -f "$old/stamp" ] || rm -rf "$old"
done
say "emulated test machine ready in $(( $(date +%s) - t0 )) s: $dest ($(du -sh "$dest" | cut -f1) on disk)"
