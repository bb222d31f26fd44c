#!/bin/sh
# tools/install-missing with stand-ins for dpkg-query, apt-get and flock:
# it installs only the packages that are missing, and keeps no file of its
# own (a lock in a shared /tmp, say, which one user's run would leave
# unusable to the next), so it runs where TMPDIR cannot be written.
# Usage: install_missing_test.sh SOURCE_DIR
set -eu

source=$1
. "$(dirname "$0")/harness.sh"

mkdir "$work/bin"
# Installed: git alone.
cat >"$work/bin/dpkg-query" <<'END'
#!/bin/sh
for last; do :; done
[ "$last" = git ] && echo 'install ok installed'
exit 0
END
cat >"$work/bin/apt-get" <<END
#!/bin/sh
echo "\$*" >>"$work/apt-get.log"
END
printf '#!/bin/sh\nshift\nexec "$@"\n' >"$work/bin/flock"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work"/bin/*

PATH=$work/bin:$PATH TMPDIR=$work/unwritable "$source/tools/install-missing" git strace tmux \
	>"$work/out" 2>&1 || fail "install-missing: $(cat "$work/out")"
installs=$(grep '^install ' "$work/apt-get.log") || fail "apt-get was not asked to install: $(cat "$work/apt-get.log")"
case $installs in
*" strace tmux") ;;
*) fail "apt-get install was not given strace and tmux alone: $installs" ;;
esac

: >"$work/apt-get.log"
PATH=$work/bin:$PATH "$source/tools/install-missing" git >"$work/out" 2>&1 || fail "$(cat "$work/out")"
[ ! -s "$work/apt-get.log" ] || fail "apt-get ran with nothing missing: $(cat "$work/apt-get.log")"
echo "install_missing: pass"
