#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests of the alert and member databases, reached over
# ODBC as the programs reach their SQL Server.
#
#   scripts/test_database.sh start STATE_FILE   starts a fresh cluster in a temporary folder
#   scripts/test_database.sh stop STATE_FILE    stops it and removes the folder
#
# start writes STATE_FILE as lines KEY=VALUE:
#   FOLDER   the temporary folder (data, socket, log)
#   ALERT    ODBC connection string of the alert database "DEZU_VAD" (role smsagent)
#   MEMBER   ODBC connection string of the member database "dvr_bbs" (same role)
#   ADMIN    psql connection options of the administrator, for tests that read the tables back
#
# The server listens on a Unix socket inside the folder only: no TCP port, so any number of
# clusters run side by side. The alert procedures are functions that record every call in
# the table alert_requests; the member table vuda_admin_member starts empty.
set -euo pipefail

usage() {
  echo "usage: $0 start|stop STATE_FILE" >&2
  exit 2
}
(($# == 2)) || usage
command="$1"
state="$2"

bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "test_database: PostgreSQL is not installed (package postgresql)" >&2
  exit 1
fi

# The server refuses to run as root; it then runs as the unprivileged postgres user.
as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

stop_cluster() {
  local folder="$1"
  [ -n "$folder" ] && [ -d "$folder" ] || return 0
  if [ -f "$folder/data/postmaster.pid" ]; then
    as_server "$bindir/pg_ctl" -D "$folder/data" -m immediate -w -t 20 stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
}

case "$command" in
  stop)
    if [ -f "$state" ]; then
      folder="$(sed -n 's/^FOLDER=//p' "$state")"
      stop_cluster "$folder"
      rm -f "$state"
    fi
    ;;
  start)
    # A cluster left by an earlier run that ended without its stop goes first.
    if [ -f "$state" ]; then
      stop_cluster "$(sed -n 's/^FOLDER=//p' "$state")"
      rm -f "$state"
    fi
    folder="$(mktemp -d /tmp/norvi-db.XXXXXX)"
    trap 'stop_cluster "$folder"' ERR
    chmod 700 "$folder"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$folder"
    password="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)"

    as_server "$bindir/initdb" -D "$folder/data" -U norvi_admin -A trust -E UTF8 \
      --locale=C.UTF-8 --no-sync >"$folder/initdb.log" 2>&1 ||
      { cat "$folder/initdb.log" >&2; false; }
    cat >"$folder/pg_hba.conf.new" <<EOF
local all norvi_admin trust
local all all scram-sha-256
EOF
    as_server cp "$folder/pg_hba.conf.new" "$folder/data/pg_hba.conf"
    as_server "$bindir/pg_ctl" -D "$folder/data" -w -t 30 -l "$folder/server.log" \
      -o "-c listen_addresses='' -k $folder -c fsync=off -c synchronous_commit=off" \
      start >/dev/null || { cat "$folder/server.log" >&2; false; }

    admin=(-h "$folder" -U norvi_admin -v ON_ERROR_STOP=1 -q)
    psql_admin() { as_server "$bindir/psql" "${admin[@]}" "$@" >/dev/null; }
    psql_admin -d postgres <<EOF
CREATE ROLE smsagent LOGIN PASSWORD '$password';
CREATE DATABASE "DEZU_VAD" OWNER smsagent;
CREATE DATABASE dvr_bbs OWNER smsagent;
EOF
    psql_admin -d DEZU_VAD <<'EOF'
SET ROLE smsagent;
CREATE TABLE alert_requests (
  id serial PRIMARY KEY,
  procedure text NOT NULL,
  receiver_count integer,
  sender text, receiver1 text, receiver2 text, receiver3 text,
  message_kind text, message text, account text, account_again text,
  received_at timestamptz NOT NULL DEFAULT now());
CREATE FUNCTION vexo_sms_control(receiver text, sender text, kind text, message text,
                                 account text) RETURNS void LANGUAGE sql AS $$
  INSERT INTO alert_requests (procedure, receiver1, sender, message_kind, message, account)
  VALUES ('vexo_sms_control', receiver, sender, kind, message, account) $$;
CREATE FUNCTION vexo_vms_control(receiver_count integer, sender text, message text,
                                 account text, receiver1 text, receiver2 text,
                                 receiver3 text, account_again text)
  RETURNS void LANGUAGE sql AS $$
  INSERT INTO alert_requests (procedure, receiver_count, sender, message, account, receiver1,
                              receiver2, receiver3, account_again)
  VALUES ('vexo_vms_control', receiver_count, sender, message, account, receiver1, receiver2,
          receiver3, account_again) $$;
EOF
    psql_admin -d dvr_bbs <<'EOF'
SET ROLE smsagent;
CREATE TABLE vuda_admin_member (
  user_id varchar(15) NOT NULL,
  user_pwd char(32) NOT NULL,
  user_ip_address varchar(40));
EOF

    odbc="Driver=PostgreSQL Unicode;Servername=$folder;Port=5432;UID=smsagent;PWD=$password"
    odbc="$odbc;Debug=0;CommLog=0"
    {
      echo "FOLDER=$folder"
      echo "ALERT=$odbc;Database=DEZU_VAD"
      echo "MEMBER=$odbc;Database=dvr_bbs"
      echo "ADMIN=-h $folder -U norvi_admin"
    } >"$state.new"
    mv "$state.new" "$state"
    trap - ERR
    ;;
  *)
    usage
    ;;
esac
