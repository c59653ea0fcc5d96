#!/bin/sh
# emulated.sh -- runs a command where arm64 programs run as if native, through qemu-user: in
# user, mount and network namespaces of its own, whose binfmt_misc (this kernel gives each
# user namespace its own) has qemu's line for arm64 registered. The machine's own binfmt_misc
# is never touched, and nothing registered here outlives the command. What the arm64 test
# phase runs its build and its tests in (tools/run-tests.sh).
#   tools/emulated.sh --check    prints why it cannot run here and fails, or prints nothing
#   tools/emulated.sh [--network] COMMAND...
#                                runs COMMAND there, as root; --network keeps the machine's
#                                network (mmdebstrap's downloads, tools/arm64-root.sh)
# As root, the namespace maps the first 65536 users and groups to themselves, so that files
# keep their owners (a root's packages unpacked there); otherwise only the caller, as root.
# Its process namespace is its own too, with its own /proc.
set -u
qemu=/usr/bin/qemu-aarch64
# qemu's own line for 64-bit little-endian ARM ELF files: the header's class, data, version
# and machine (183, EM_AARCH64), any OS ABI, and executable or shared-object types. P keeps
# the program's argv[0] as the caller gave it; F opens qemu now, so that programs run in a
# root of another architecture (the package tests' arm64 root) that has no qemu of its own.
line=':qemu-aarch64:M::\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'$qemu':PF'

# In the new namespaces: binfmt_misc of their own, qemu's line in it, loopback up, then the
# command.
inside='
mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc || exit 125
printf "%s" "$0" >/proc/sys/fs/binfmt_misc/register || exit 125
ip link set lo up 2>/dev/null || true
exec "$@"'

if [ "$(id -u)" -eq 0 ]; then
  users="--map-users=0:0:65536 --map-groups=0:0:65536"
else
  users=--map-root-user
fi
net=--net
if [ "${1:-}" = --network ]; then
  net=""
  shift
fi
ns() {  # command...: in the new namespaces, qemu's line registered
  unshare --user $users --mount $net --pid --fork --mount-proc sh -c "$inside" "$line" "$@"
}

if [ "${1:-}" = --check ]; then
  [ -x "$qemu" ] || { echo "no $qemu (Debian package qemu-user)"; exit 1; }
  command -v mount >/dev/null || { echo "no mount command (Debian package mount)"; exit 1; }
  if ! out=$(ns true 2>&1); then
    echo "no user namespace with a binfmt_misc of its own here (${out:-unshare failed}; Linux 6.7 or later, not in a chroot)"
    exit 1
  fi
  exit 0
fi
ns "$@"
