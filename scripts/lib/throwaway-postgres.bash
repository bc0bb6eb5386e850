# A throwaway PostgreSQL cluster for one run of the tests or the demo, sourced by
# scripts/test and scripts/demo: initdb in a temporary folder as an unprivileged
# user, a Unix socket in that folder and no TCP port, every commit flushed to disk
# as on a real server, trust on the local socket alone. It is stopped and removed by
# throwaway_postgres_stop, which the caller's trap runs also when a test fails.

throwaway_postgres_bin=""
throwaway_postgres_dir=""
throwaway_postgres_user=""
throwaway_postgres_conninfo=""

# True when the server's programs are on this machine (Debian package postgresql).
throwaway_postgres_available() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  [ -n "$bin" ] && [ -x "$bin/initdb" ] && [ -x "$bin/pg_ctl" ] || return 1
  throwaway_postgres_bin=$bin
}

# Runs a server program as the cluster's owner.
throwaway_postgres_as_owner() {
  if [ -n "$throwaway_postgres_user" ]; then
    runuser -u "$throwaway_postgres_user" -- "$@"
  else
    "$@"
  fi
}

# Starts the cluster; sets throwaway_postgres_conninfo, a libpq connection string
# for its maintenance database as the cluster's superuser.
throwaway_postgres_start() {
  throwaway_postgres_available || return 1
  # The server refuses to run as root: the package's own postgres user, or one made
  # for the purpose, owns the cluster.
  if [ "$(id -u)" -eq 0 ]; then
    throwaway_postgres_user=postgres
    if ! id "$throwaway_postgres_user" >/dev/null 2>&1; then
      throwaway_postgres_user=ap-postgres
      id "$throwaway_postgres_user" >/dev/null 2>&1 ||
        useradd --system --no-create-home --shell /usr/sbin/nologin "$throwaway_postgres_user"
    fi
  fi
  throwaway_postgres_dir=$(mktemp -d /tmp/ap-postgres.XXXXXX)
  chmod 700 "$throwaway_postgres_dir"
  [ -z "$throwaway_postgres_user" ] || chown "$throwaway_postgres_user" "$throwaway_postgres_dir"
  local data=$throwaway_postgres_dir/data
  throwaway_postgres_as_owner "$throwaway_postgres_bin/initdb" -D "$data" -U postgres -E UTF8 --locale=C \
    --auth-local=trust --auth-host=reject >"$throwaway_postgres_dir/initdb.log" 2>&1 || {
    cat "$throwaway_postgres_dir/initdb.log" >&2
    return 1
  }
  # Every parallel test holds a few connections: the test, its program, apdata.
  local connections=$(( $(nproc) * 20 ))
  (( connections >= 100 )) || connections=100
  throwaway_postgres_as_owner tee "$data/pg_hba.conf" >/dev/null <<<"local all all trust"
  throwaway_postgres_as_owner tee -a "$data/postgresql.conf" >/dev/null <<CONF
listen_addresses = ''
unix_socket_directories = '$throwaway_postgres_dir'
fsync = on
synchronous_commit = on
full_page_writes = on
max_connections = $connections
CONF
  throwaway_postgres_as_owner "$throwaway_postgres_bin/pg_ctl" -D "$data" -l "$throwaway_postgres_dir/server.log" \
    -w -t 60 start >/dev/null || {
    cat "$throwaway_postgres_dir/server.log" >&2
    return 1
  }
  throwaway_postgres_conninfo="host=$throwaway_postgres_dir dbname=postgres user=postgres"
}

throwaway_postgres_stop() {
  [ -n "$throwaway_postgres_dir" ] || return 0
  if [ -f "$throwaway_postgres_dir/data/postmaster.pid" ]; then
    throwaway_postgres_as_owner "$throwaway_postgres_bin/pg_ctl" -D "$throwaway_postgres_dir/data" -m immediate \
      -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$throwaway_postgres_dir"
  throwaway_postgres_dir=""
}
