#!/usr/bin/env bash
# Boots the emulated test machine once, for one command, and passes its exit
# code back. run32 and the image build use it; nothing else should.
#   boot.sh VMDIR CTLDIR [--persist]
# VMDIR holds vmlinuz, initrd.img and root.img. CTLDIR is the control folder
# the guest's init reads (cmd, tree) and writes (rc, console.log). Without
# --persist the image is used read-only: the guest's writes go to a throw-away
# overlay, so no run can spoil it.
# Environment: PALRING_RUN32_TIMEOUT (seconds, default 3600) ends a guest
# that hangs; PALRING_VM_ACCEL=kvm uses KVM instead of the software CPU.
set -uo pipefail
vm=$1 ctl=$2 persist=${3:-}
tree=$(cat "$ctl/tree")
limit=${PALRING_RUN32_TIMEOUT:-3600}

# The software CPU by default: the machines that need this have no KVM, and
# where a /dev/kvm is offered inside another virtual machine it can hang the
# guest before its first line, so KVM is used only when asked for. QEMU 7.2's
# "max" CPU with SMAP kills every 32-bit Wine process under the software CPU
# (the guest kernel faults at a 32-bit iret).
accel=(-accel tcg -cpu max,-smap)
[ "${PALRING_VM_ACCEL:-tcg}" = kvm ] && accel=(-accel kvm -cpu host)
snapshot=(-snapshot)
[ "$persist" = --persist ] && snapshot=()

# QEMU option values escape a comma by doubling it.
esc() { printf '%s' "${1//,/,,}"; }

rm -f "$ctl/rc" "$ctl/console.log" "$ctl/out" "$ctl/err" "$ctl/err-apart"
qemu_pid=
stop() {
  [ -n "$qemu_pid" ] && kill "$qemu_pid" 2>/dev/null
  [ -n "${copier:-}" ] && kill "$copier" 2>/dev/null
  [ -n "${errcopier:-}" ] && kill "$errcopier" 2>/dev/null
  exit 130
}
trap stop INT TERM HUP

# The command's output arrives on standard output here: through a virtio
# port, or through the second serial port when the guest is to give the
# command a terminal. The port writes into a FIFO that cat copies to the
# standard output this script inherited: QEMU opening /dev/stdout again by
# its name would get an offset of its own in a log file, and what the
# caller prints after run32 would overwrite the guest's lines. The kernel's
# console goes to a file, read only when something went wrong.
# Standard error comes back apart, through a port of its own copied to the
# standard error inherited, unless the caller gave both the same file (a
# terminal, a log, 2>&1): then one channel keeps their lines in order.
copier= errcopier=
ports=()
if [ -f "$ctl/tty" ]; then
  output=(-serial stdio)
else
  mkfifo "$ctl/out"
  cat "$ctl/out" &
  copier=$!
  ports+=(-chardev "file,id=out,path=$(esc "$ctl/out")" -device virtserialport,chardev=out,name=palring.out)
fi
if ! [ /dev/stdout -ef /dev/stderr ]; then
  mkfifo "$ctl/err"
  cat "$ctl/err" >&2 &
  errcopier=$!
  touch "$ctl/err-apart"
  ports+=(-chardev "file,id=err,path=$(esc "$ctl/err")" -device virtserialport,chardev=err,name=palring.err)
fi
[ ${#ports[@]} -gt 0 ] && output+=(-device virtio-serial-pci "${ports[@]}")
timeout -k 10 "$limit" qemu-system-x86_64 -machine q35 "${accel[@]}" -smp 2 -m 4096 \
  -nodefaults -display none -no-reboot -monitor none \
  -serial "file:$(esc "$ctl/console.log")" "${output[@]}" \
  -kernel "$(esc "$vm/vmlinuz")" -initrd "$(esc "$vm/initrd.img")" \
  -append "root=/dev/vda ro rootfstype=ext4 console=ttyS0 init=/sbin/palring-init panic=-1 quiet" \
  -drive "file=$(esc "$vm/root.img"),format=raw,if=virtio,cache=unsafe" "${snapshot[@]}" \
  -virtfs "local,path=$(esc "$tree"),mount_tag=tree,security_model=none,multidevs=remap,id=tree" \
  -virtfs "local,path=$(esc "$ctl"),mount_tag=ctl,security_model=none,id=ctl" \
  </dev/null &
qemu_pid=$!
wait "$qemu_pid"
qemu_rc=$?
qemu_pid=
# Opening a FIFO both ways never blocks, and ends a cat still waiting for a
# writer (QEMU stopped before it opened its end).
for fifo in out err; do
  [ -p "$ctl/$fifo" ] || continue
  exec 3<>"$ctl/$fifo"
  exec 3>&-
done
[ -n "$copier" ] && wait "$copier"
[ -n "$errcopier" ] && wait "$errcopier"

if [ -f "$ctl/rc" ]; then
  exit "$(cat "$ctl/rc")"
fi
if [ "$qemu_rc" -eq 124 ] || [ "$qemu_rc" -eq 137 ]; then
  echo "run32: the emulated machine did not finish within ${limit} s and was ended (set PALRING_RUN32_TIMEOUT to allow more)" >&2
else
  echo "run32: the emulated machine stopped before the command finished (qemu exit $qemu_rc); the end of its console:" >&2
  tail -n 15 "$ctl/console.log" 2>/dev/null | sed 's/^/  | /' >&2
fi
exit 125
