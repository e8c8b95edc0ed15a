#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests, on a local socket only.
#   pg-cluster.sh start DIR   create DIR/data, start the server, socket in DIR
#   pg-cluster.sh stop DIR    stop it and remove DIR
# The server refuses to run as root, so under root (CI) it runs as the
# "postgres" user of Debian's package. Local connections are trusted: the
# cluster lives for one test run and listens on no TCP port.
set -euo pipefail
cmd="${1:?uso: pg-cluster.sh start|stop DIR}"
dir="${2:?uso: pg-cluster.sh start|stop DIR}"

bindir=""
for d in /usr/lib/postgresql/*/bin; do
  [ -x "$d/pg_ctl" ] && bindir="$d"
done
if [ -z "$bindir" ]; then
  echo "PostgreSQL não encontrado (/usr/lib/postgresql/*/bin/pg_ctl)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case "$cmd" in
  start)
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    as_owner "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
    # One role must give a password (the program's password prompt is tested
    # against it); everyone else is trusted on the local socket.
    { echo "local all qhs_senha scram-sha-256"; cat "$dir/data/pg_hba.conf"; } >"$dir/hba.tmp"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/hba.tmp"
    as_owner mv "$dir/hba.tmp" "$dir/data/pg_hba.conf"
    # fsync off: the data is thrown away at the end; nothing here survives a crash anyway.
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-k $dir -c listen_addresses= -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    as_owner "$bindir/psql" -q -h "$dir" -U postgres -d postgres \
      -c "CREATE ROLE qhs_senha LOGIN CREATEDB PASSWORD '${QHS_TEST_PG_SENHA_VALOR:-qhs-teste}'" >/dev/null
    echo "postgresql://postgres@/postgres?host=$dir"
    ;;
  stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "uso: pg-cluster.sh start|stop DIR" >&2
    exit 2
    ;;
esac
