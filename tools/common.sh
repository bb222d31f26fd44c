# shellcheck shell=sh
# Sourced by scripts of tools/, .ci/ and tests/: what they do alike.
# $repo is the top of the source tree, one level above the script that
# sources this unless it says otherwise.

repo=${repo:-$(cd "$(dirname "$0")/.." && pwd)}

# Prints the opening comment of the script that sources this, as its usage.
usage() { sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0"; }

# architectures FIELD...: those fields of each row of
# cmake/architectures.txt (named as its first row names them).
architectures() {
	awk -v want="$*" '
		/^#/ || !NF { next }
		!fields { for (i = 1; i <= NF; i++) at[$i] = i; fields = 1; n = split(want, names, " "); next }
		!n { print; next }
		{
			line = ""
			for (i = 1; i <= n; i++) {
				if (!(names[i] in at)) { print "architectures: no field " names[i] > "/dev/stderr"; exit 1 }
				line = line (i > 1 ? " " : "") $(at[names[i]])
			}
			print line
		}' "$repo/cmake/architectures.txt"
}

# expected_binary BINARY DEB: BINARY is what DEB's line of
# cmake/expected-binaries.txt says; if not, or there is no such line,
# prints why, with what the tools say of BINARY, and fails.
expected_binary() (
	table=$repo/cmake/expected-binaries.txt
	# The line's number and its two fields, without the spaces around them.
	found=$(awk -F '|' -v deb="$2" '/^#/ { next }
		{ for (i = 1; i <= NF; i++) gsub(/^[ \t]+|[ \t]+$/, "", $i) }
		$1 == deb { print NR; print $2; print $3; exit }' "$table")
	said=$(LC_ALL=C file -b "$1" 2>&1 || true)
	attributes=$(LC_ALL=C readelf -A "$1" 2>&1 || true)
	attributes=$(printf '%s' "$attributes" | tr -s ' \n' '  ')
	shown="file -b says: $said; readelf -A says: ${attributes:-nothing}"
	if [ -z "$found" ]; then
		echo "$table has no line for $2 (HACKING.md: Adding a CPU); $shown"
		return 1
	fi
	number=$(printf '%s\n' "$found" | sed -n 1p)
	pattern=$(printf '%s\n' "$found" | sed -n 2p)
	attribute=$(printf '%s\n' "$found" | sed -n 3p)
	printf '%s\n' "$said" | grep -qE "^$pattern" &&
		{ [ "$attribute" = - ] || printf '%s\n' "$attributes" | grep -qF -- "$attribute"; } && return 0
	echo "$1 is not what line $number of $table expects ($(sed -n "${number}p" "$table")); $shown"
	return 1
)

# cross_architectures FIELD...: as architectures, for the CPUs that are
# cross-built on this Debian (those whose oldest release it is or follows).
cross_architectures() {
	architectures since "$@" | awk -v release="$(debian_release)" '$1 != "-" && $1 <= release' | cut -d ' ' -f 2-
}

# The major number of this machine's Debian release: 99 for testing and
# unstable, which have no number yet, and for a system that is not Debian
# (whose cross compilers are not Debian's to count).
debian_release() (
	release=""
	if grep -qx 'ID=debian' /etc/os-release 2>/dev/null; then
		release=$(sed -n 's/^VERSION_ID="\{0,1\}\([0-9]*\).*/\1/p' /etc/os-release)
	fi
	echo "${release:-99}"
)

# release_host: succeeds where releases are made, amd64 Debian 12
# (bookworm), whose toolchain the release's record names and the README's
# kernel floors are of; elsewhere prints what this machine is, and fails.
release_host() {
	[ "$(dpkg --print-architecture 2>/dev/null)" = amd64 ] && [ "$(debian_release)" = 12 ] && return 0
	echo "releases are made on amd64 Debian 12, and this is" \
		"$(sed -n 's/^PRETTY_NAME=//p' /etc/os-release 2>/dev/null) for $(dpkg --print-architecture 2>/dev/null || uname -m)"
	return 1
}

# The cache of bootstrapped roots: the caller's, also through sudo.
cache=${EPOCHCLOCK_CACHE:-${HOME:-/root}/.cache/epochclock}

# as_root ARGUMENT...: runs the script again through sudo, with the cache
# (and CI) handed on, unless it runs as root already.
as_root() {
	[ "$(id -u)" -ne 0 ] || return 0
	mkdir -p "$cache"
	exec sudo env EPOCHCLOCK_CACHE="$cache" CI="${CI:-}" "$0" "$@"
}
