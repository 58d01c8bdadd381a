# Sourced by .ci/run and the scripts it calls: `phase WHAT` prints one line
# with the time (UTC) and the script's name as a phase begins, so that the
# log shows where the time goes.
phase() { printf '[%s] %s: %s\n' "$(date -u '+%Y-%m-%d %H:%M:%S')" "$(basename "$0")" "$*"; }
