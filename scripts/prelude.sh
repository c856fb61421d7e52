# Sourced first by every script here: `here`, the tree's top, and set_up,
# which sets the machine up (scripts/setup.sh) unless the script that called
# this one did already (PALRING_SETUP_DONE=1). What setup.sh says goes to
# standard error, so that a script's standard output is its own.
here="$(cd "$(dirname "${BASH_SOURCE[1]}")/.." && pwd)"
set_up() {
  [ -n "${PALRING_SETUP_DONE:-}" ] || "$here/scripts/setup.sh" >&2
}
