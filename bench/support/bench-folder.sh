# Sourced by the bench scripts that run the servers and clients: a fresh
# folder (W) to work in, left and removed on exit with everything the script
# started, holding the generated game assets and a ticket key. B is the
# build folder; $1 names the folder.
. "$(dirname "${BASH_SOURCE[0]}")/stop-started.sh"
W=$(mktemp -d "/tmp/$1-XXXXXX")
trap 'bench_stop_started; rm -rf "$W"' EXIT
cd "$W"
"$B/tools/assetgen/assetgen" . > /dev/null
head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' > key
chmod 600 key
