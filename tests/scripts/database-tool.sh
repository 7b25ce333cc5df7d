#!/usr/bin/env bash
# orvane-database against the test run's server: create, check, grant and above all upgrade,
# which must leave the month totals equal to the lines however it finds the database: at the
# first version with lines, while users save, with a date it cannot convert, half done by an
# earlier run, or already up to date. Prints what it saw; fails on the first mismatch.
#   database-tool.sh SOURCE TOOL SAVER SERVER-FOLDER
set -euo pipefail
top=${1:?source folder}
tool=${2:?orvane-database}
saver=${3:?journal-save-driver}
server=${4:?the test server folder}
. "$top/scripts/lib/mariadb.sh"
mariadb_paths "$server"
schema="$top/orvane/db/schema.sql"
# The version a database made from schema.sql is at: its stamp.
latest=$(sed -n 's/^INSERT INTO `schema version` (version) VALUES (\([0-9]*\));$/\1/p' "$schema")
[ -n "$latest" ] || { echo "FAIL: schema.sql has no version stamp" >&2; exit 1; }
work=$(mktemp -d /tmp/orvane-dbtool-XXXXXX)
trap 'jobs -p | xargs -r kill 2>/dev/null; rm -rf "$work"' EXIT

sql() { mariadb_sql "$server" "$@"; }
database() { echo "dbtool_$1_$$"; }
run_tool() {   # database, then the tool's words; prints the tool's output, returns its exit code
  local db=$1; shift
  "$tool" --server "$MDB_SOCKET" --user root --database "$db" "$@" 2>&1
}
fail() { echo "FAIL: $*" >&2; exit 1; }

# A database as the first version left it: the tables before the first "Version" part.
first_version() {   # database
  sql -e "DROP DATABASE IF EXISTS \`$1\`; CREATE DATABASE \`$1\`"
  sed '/^-- Version 2:/,$d' "$schema" | sql "$1"
  sql "$1" <<'SQL'
INSERT INTO companies (id, `company name`) VALUES (1, 'One'), (2, 'Two'), (3, 'Three');
INSERT INTO transactions (id, `company id`, `transaction type`, `transaction number`, `transaction date`,
                          `transaction description`)
VALUES (1, 1, 'JE', 1, '2024-12-31', 'a'), (2, 1, 'JE', 2, '2025-01-01', 'b'), (3, 2, 'JE', 1, '2025-01-15', 'c');
INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, `line description`, amount)
VALUES (1, 1, 10, '', 100.10), (1, 2, 11, '', -100.10), (2, 1, 10, '', 0.01), (2, 2, 11, '', -0.01),
       (3, 1, 10, '', 7), (3, 2, 12, '', -7);
-- Lines an earlier save replaced: kept, flagged deleted, and counted in no total from version 6.
INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, `line description`, amount, deleted)
VALUES (2, 1, 12, 'replaced', 5, 'Yes'), (2, 2, 11, 'replaced', -5, 'Yes');
SQL
}

totals() { sql "$1" -N -e 'SELECT `account id`, month, `company id`, amount FROM `account month totals` ORDER BY 1, 2, 3' | tr '\t\n' ' ;'; }
version() { sql "$1" -N -e 'SELECT version FROM `schema version`' 2>/dev/null || echo none; }
# Per account, month (or with "year", calendar year) and company, the lines' sum less the
# totals', worked out here rather than by the tool: nothing when they agree.
differences() {   # database, [year]
  local kind=month day=DAYOFMONTH
  if [ "${2:-}" = year ]; then kind=year day=DAYOFYEAR; fi
  sql "$1" -N -e "
    SELECT s.a, s.p, s.c, SUM(s.amount) FROM (
      SELECT \`account id\` AS a, $kind AS p, \`company id\` AS c, amount FROM \`account $kind totals\`
      UNION ALL
      SELECT d.\`account id\`, t.\`transaction date\` - INTERVAL $day(t.\`transaction date\`) - 1 DAY,
             t.\`company id\`, -d.amount
      FROM \`transaction details\` d JOIN transactions t ON t.id = d.\`transaction id\`
      WHERE d.deleted = 'No') AS s
    GROUP BY s.a, s.p, s.c HAVING SUM(s.amount) <> 0" || echo "the $kind totals cannot be read"
}
year_differences() { differences "$1" year; }
# Everything the database holds, tables, rows and triggers, as text to compare.
dump() { mariadb-dump --no-defaults -uroot --socket="$MDB_SOCKET" --skip-dump-date --skip-comments --triggers "$1"; }

expect_code() {   # what, the code seen, the code wanted
  echo "$1: exit code $2"
  [ "$2" = "$3" ] || fail "$1: expected exit code $3"
}
expect_text() {   # what, the output, a text it must hold
  grep -qF -- "$3" <<<"$2" || fail "$1: the output does not say \"$3\": $2"
}
expect_totals() {   # database, what happened, what the table must hold
  local seen diff
  seen=$(totals "$1")
  diff=$(differences "$1")
  echo "$2: $seen"
  [ -z "$diff" ] || fail "$2: the totals differ from the lines: $diff"
  [ "$seen" = "$3" ] || fail "$2: expected $3"
  diff=$(year_differences "$1")
  [ -z "$diff" ] || fail "$2: the year totals differ from the lines: $diff"
}
# The indexes the upgrades add: those through which a trial balance amount's journal lines are
# reached by date, the one through which its month totals are reached by company and month, and
# the unique keys that let an entry be reversed once and number a company's posted entries.
indexes() {
  sql "$1" -N -e "SELECT IFNULL(GROUP_CONCAT(DISTINCT INDEX_NAME ORDER BY INDEX_NAME), '') FROM information_schema.STATISTICS
                  WHERE TABLE_SCHEMA = '$1' AND INDEX_NAME IN ('ix_transaction_company_date_number',
                        'ix_transaction_date_number', 'ix_detail_transaction_line_account',
                        'ix_month_totals_company_month', 'uq_transaction_reverses', 'uq_transaction_posting_number')"
}
added_indexes=ix_detail_transaction_line_account,ix_month_totals_company_month,ix_transaction_company_date_number,ix_transaction_date_number,uq_transaction_posting_number,uq_transaction_reverses
upgraded_totals="10 2024-12-01 1 100.10;10 2025-01-01 1 0.01;10 2025-01-01 2 7.00;11 2024-12-01 1 -100.10;11 2025-01-01 1 -0.01;12 2025-01-01 2 -7.00;"

case_create_then_check() {
  local db code out
  db=$(database create)
  sql -e "DROP DATABASE IF EXISTS \`$db\`"
  code=0; out=$(run_tool "$db" create) || code=$?
  expect_code "create" "$code" 0
  code=0; out=$(run_tool "$db" check) || code=$?
  expect_code "check of a new database" "$code" 0
  [ "$(version "$db")" = "$latest" ] || fail "a new database is at version $(version "$db")"
  [ "$(sql "$db" -N -e 'SELECT COUNT(*) > 100 FROM objects')" = 1 ] || fail "the chart of objects is missing"
  code=0; out=$(run_tool "$db" create) || code=$?
  expect_code "create on a database with tables" "$code" 4
  expect_text "create on a database with tables" "$out" "already holds tables"
  # A month total changed by hand is what check is for.
  sql "$db" -e "INSERT INTO transactions (id, \`company id\`, \`transaction type\`, \`transaction number\`,
                \`transaction date\`, \`transaction description\`) VALUES (1, 1, 'JE', 1, '2025-02-03', 'x');
                INSERT INTO \`transaction details\` (\`transaction id\`, \`line nr\`, \`account id\`,
                \`line description\`, amount) VALUES (1, 1, 10, 'x', 5), (1, 2, 11, 'x', -5);
                UPDATE \`account month totals\` SET amount = amount + 1 WHERE \`account id\` = 10"
  code=0; out=$(run_tool "$db" check) || code=$?
  expect_code "check of a total changed by hand" "$code" 1
  expect_text "check of a total changed by hand" "$out" "the month total differs from the journal lines by 1.00 [account id 10, month 2025-02-01, company id 1]"
  sql "$db" -e "UPDATE \`account month totals\` SET amount = amount - 1 WHERE \`account id\` = 10;
                UPDATE \`account year totals\` SET amount = amount + 2 WHERE \`account id\` = 11"
  code=0; out=$(run_tool "$db" check) || code=$?
  expect_code "check of a year total changed by hand" "$code" 1
  expect_text "check of a year total changed by hand" "$out" "the year total differs from its month totals by 2.00 [account id 11, year 2025-01-01, company id 1]"
  sql -e "DROP DATABASE \`$db\`"
}

case_upgrade_first_version_then_again() {
  local db code out before
  db=$(database first)
  first_version "$db"
  code=0; out=$(run_tool "$db" check) || code=$?
  expect_code "check of a first-version database" "$code" 1
  expect_text "check of a first-version database" "$out" "the database is at version 1, older than version $latest"
  code=0; out=$(run_tool "$db" upgrade) || code=$?
  expect_code "upgrade of a first-version database" "$code" 0
  expect_totals "$db" "upgraded with lines" "$upgraded_totals"
  [ "$(version "$db")" = "$latest" ] || fail "upgraded to version $(version "$db")"
  [ "$(indexes "$db")" = "$added_indexes" ] || fail "upgraded without the added indexes: $(indexes "$db")"
  code=0; run_tool "$db" check || code=$?
  expect_code "check after the upgrade" "$code" 0

  sql "$db" -e "INSERT INTO \`transaction details\` (\`transaction id\`, \`line nr\`, \`account id\`, \`line description\`, amount) VALUES (2, 3, 10, '', 2.5)"
  expect_totals "$db" "a line saved afterwards" \
    "10 2024-12-01 1 100.10;10 2025-01-01 1 2.51;10 2025-01-01 2 7.00;11 2024-12-01 1 -100.10;11 2025-01-01 1 -0.01;12 2025-01-01 2 -7.00;"

  before=$(dump "$db")
  code=0; out=$(run_tool "$db" upgrade) || code=$?
  expect_code "a second upgrade" "$code" 0
  expect_text "a second upgrade" "$out" "at version $latest already"
  [ "$(dump "$db")" = "$before" ] || fail "a second upgrade changed the database"
  echo "a second upgrade: the database is as it was"
  sql -e "DROP DATABASE \`$db\`"
}

# Journal entries go on being saved, in three companies at once, on the accounts and month the
# lines already there use, before, during and after the upgrade.
case_upgrade_while_users_save() {
  local db code out pids=() p saved
  db=$(database saves)
  first_version "$db"
  # Enough earlier lines that filling the totals takes a while.
  sql "$db" <<'SQL'
INSERT INTO transactions (id, `company id`, `transaction type`, `transaction number`, `transaction date`,
                          `transaction description`)
SELECT 100 + seq, 1 + seq % 3, 'JE', 100 + seq, '2024-03-01' + INTERVAL seq % 28 DAY, 'earlier'
FROM seq_1_to_20000;
INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, `line description`, amount)
SELECT 100 + seq, 1, 10, 'earlier', 1.25 FROM seq_1_to_20000
UNION ALL SELECT 100 + seq, 2, 11, 'earlier', -1.25 FROM seq_1_to_20000;
SQL
  # The savers go on until told to stop, which is once they have saved after the upgrade too.
  local stop=$work/stop-saving
  for p in 1 2 3; do
    STOP_FILE=$stop "$saver" "$db" "$p" 1 10 1000000 "saver$p" 11 &
    pids+=($!)
  done
  savers_saved() { sql "$db" -N -e "SELECT COUNT(*) FROM transactions WHERE \`transaction description\` LIKE 'saver%'"; }
  # The upgrade starts once every saver is under way.
  for _ in $(seq 1 600); do
    saved=$(sql "$db" -N -e "SELECT COUNT(DISTINCT \`company id\`) FROM transactions WHERE \`transaction description\` LIKE 'saver%'")
    [ "$saved" = 3 ] && break
    sleep 0.05
  done
  echo "entries saved when the upgrade began: $(savers_saved)"
  code=0; out=$(run_tool "$db" upgrade) || code=$?
  echo "$out"
  saved=$(savers_saved)
  echo "entries saved when the upgrade ended: $saved"
  for _ in $(seq 1 600); do
    [ "$(savers_saved)" -ge $((saved + 30)) ] && break
    sleep 0.05
  done
  touch "$stop"
  for p in "${pids[@]}"; do
    wait "$p" || fail "a saver failed"
  done
  expect_code "upgrade while users save" "$code" 0
  local after
  after=$(savers_saved)
  echo "entries saved in all: $after"
  [ "$after" -ge $((saved + 30)) ] || fail "the savers saved nothing after the upgrade, so it proves nothing"
  code=0; out=$(run_tool "$db" check) || code=$?
  echo "$out"
  expect_code "check after the saves" "$code" 0
  [ -z "$(differences "$db")" ] || fail "the totals differ from the lines: $(differences "$db")"
  [ -z "$(year_differences "$db")" ] || fail "the year totals differ from the lines: $(year_differences "$db")"
  echo "upgrade while users save: $after entries saved, the totals equal the lines"
  sql -e "DROP DATABASE \`$db\`"
}

case_date_without_a_day() {
  local db code out before
  db=$(database day00)
  first_version "$db"
  sql "$db" <<'SQL'
INSERT INTO transactions (id, `company id`, `transaction type`, `transaction number`, `transaction date`,
                          `transaction description`)
VALUES (4, 1, 'JE', 3, '2024-03-00', 'no day'), (5, 2, 'JE', 2, '2024-00-10', 'no month');
INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, `line description`, amount)
VALUES (4, 1, 10, '', 3), (4, 2, 11, '', -3), (5, 1, 10, '', 4), (5, 2, 11, '', -4);
SQL
  before=$(dump "$db")
  code=0; out=$(run_tool "$db" upgrade) || code=$?
  echo "$out"
  expect_code "upgrade with a date without a day" "$code" 4
  expect_text "upgrade with a date without a day" "$out" "journal entry id 4 (company 1, JE 3) is dated 2024-03-00"
  expect_text "upgrade with a date without a month" "$out" "journal entry id 5 (company 2, JE 2) is dated 2024-00-10"
  [ "$(dump "$db")" = "$before" ] || fail "the refused upgrade changed the database"
  echo "refused upgrade: the database is as it was, at version $(version "$db")"
  sql -e "DROP DATABASE \`$db\`"
}

# What an earlier upgrade cut short leaves: the totals' table and triggers, the table partly
# filled, no version.
case_half_done_earlier_run() {
  local db code out
  db=$(database halfdone)
  first_version "$db"
  sed -n '/^CREATE TABLE IF NOT EXISTS `account month totals`/,/^-- Version 3:/p' "$schema" | sql "$db"
  sql "$db" -e "INSERT INTO \`account month totals\` VALUES (10, '2024-12-01', 1, 100.10), (12, '2025-01-01', 2, -14)"
  code=0; out=$(run_tool "$db" check) || code=$?
  expect_code "check of a half-done database" "$code" 1
  code=0; out=$(run_tool "$db" upgrade) || code=$?
  expect_code "upgrade of a half-done database" "$code" 0
  expect_totals "$db" "finished" "$upgraded_totals"
  [ "$(version "$db")" = "$latest" ] || fail "finished at version $(version "$db")"
  sql -e "DROP DATABASE \`$db\`"
}

# The upgrade's session killed while it fills the totals under its locks (a server restart, a
# lost connection): the version stays, and the next run finishes the step.
case_killed_mid_step() {
  local db code out pid session=
  db=$(database killed)
  first_version "$db"
  sql "$db" <<'SQL'
INSERT INTO transactions (id, `company id`, `transaction type`, `transaction number`, `transaction date`,
                          `transaction description`)
SELECT 100 + seq, 1 + seq % 3, 'JE', 100 + seq, '2020-01-01' + INTERVAL seq % 1500 DAY, 'earlier'
FROM seq_1_to_150000;
INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, `line description`, amount)
SELECT 100 + seq, 1, 10 + seq % 50, 'earlier', 1.25 FROM seq_1_to_150000
UNION ALL SELECT 100 + seq, 2, 11, 'earlier', -1.25 FROM seq_1_to_150000;
SQL
  run_tool "$db" upgrade >"$work/killed.out" &
  pid=$!
  for _ in $(seq 1 1000); do
    session=$(sql -N -e "SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '$db'
                         AND INFO LIKE 'INSERT INTO \`account month totals\`%'")
    [ -n "$session" ] && break
    sleep 0.01
  done
  [ -n "$session" ] || fail "the upgrade was not seen filling the totals"
  sql -e "KILL CONNECTION $session"
  code=0; wait "$pid" || code=$?
  cat "$work/killed.out"
  expect_code "upgrade killed while filling" "$code" 3
  case "$(version "$db")" in ""|none) ;; *) fail "the killed step raised the version to $(version "$db")" ;; esac
  code=0; out=$(run_tool "$db" upgrade) || code=$?
  expect_code "the upgrade run again" "$code" 0
  [ "$(version "$db")" = "$latest" ] || fail "run again, the database is at version $(version "$db")"
  [ -z "$(differences "$db")" ] || fail "the totals differ from the lines: $(differences "$db")"
  [ -z "$(year_differences "$db")" ] || fail "the year totals differ from the lines: $(year_differences "$db")"
  echo "killed mid-step and run again: version $latest, the totals equal the lines"
  sql -e "DROP DATABASE \`$db\`"
}

# A database at version 2 (the month totals, none of the later indexes) gains the indexes, keeps
# its totals, and check names each index that is missing.
case_version_2_gains_the_indexes() {
  local db code out
  db=$(database v2)
  first_version "$db"
  sed -n '/^-- Version 2:/,/^-- Version 3:/p' "$schema" | sql "$db"
  sql "$db" -e 'INSERT INTO `schema version` (version) VALUES (2)'
  sql "$db" -e "INSERT INTO \`account month totals\` SELECT d.\`account id\`,
                  t.\`transaction date\` - INTERVAL DAYOFMONTH(t.\`transaction date\`) - 1 DAY, t.\`company id\`, SUM(d.amount)
                FROM \`transaction details\` d JOIN transactions t ON t.id = d.\`transaction id\` GROUP BY 1, 2, 3"
  [ -z "$(indexes "$db")" ] || fail "a version 2 database already has $(indexes "$db")"
  code=0; out=$(run_tool "$db" upgrade) || code=$?
  echo "$out"
  expect_code "upgrade of a version 2 database" "$code" 0
  expect_text "upgrade of a version 2 database" "$out" "Upgrading to version 3"
  [ "$(indexes "$db")" = "$added_indexes" ] || fail "upgraded without the added indexes: $(indexes "$db")"
  expect_totals "$db" "the totals after the indexes" "$upgraded_totals"
  sql "$db" -e 'ALTER TABLE transactions DROP INDEX ix_transaction_date_number;
                ALTER TABLE `account month totals` DROP INDEX ix_month_totals_company_month'
  code=0; out=$(run_tool "$db" check) || code=$?
  expect_code "check with indexes missing" "$code" 1
  expect_text "check with indexes missing" "$out" "the index ix_transaction_date_number is missing"
  expect_text "check with indexes missing" "$out" "the index ix_month_totals_company_month is missing"
  sql -e "DROP DATABASE \`$db\`"
}

# check names what the bookkeeper sees; repair mends what check finds while users save, says
# what it changed, and leaves check clean.
case_check_names_then_repair_while_users_save() {
  local db code out pids=() p saved stop=$work/stop-repair-saving
  db=$(database repair)
  first_version "$db"
  code=0; out=$(run_tool "$db" upgrade) || code=$?
  expect_code "upgrade before repair" "$code" 0
  sql "$db" <<'SQL'
INSERT INTO objects (id, `object number`, `object description`, `posting type`, level, `use for account`)
VALUES (1, 11111, 'Land at cost', 'Balance Sheet', 5, 'Yes'), (2, 12510, 'Bank - current account', 'Balance Sheet', 4, 'Yes');
INSERT INTO `cost centres` (id, `company id`, `cost centre number`, `cost centre description`) VALUES (1, 1, 100, 'Head Office');
INSERT INTO accounts (id, `cost centre id`, `object id`, `account description`) VALUES (10, 1, 1, 'Land'), (11, 1, 2, 'Bank');
INSERT INTO `financial years` (id, `company id`, `financial year description`) VALUES (1, 1, 'FY 2025');
INSERT INTO `financial periods` (`financial year id`, `period number`, `start date`, `end date`, `period description`)
VALUES (1, 1, '2025-01-01', '2025-01-31', 'Jan 2025');
UPDATE `account month totals` SET amount = amount + 1 WHERE `account id` = 10 AND month = '2025-01-01' AND `company id` = 1;
UPDATE `account year totals` SET amount = amount + 2 WHERE `account id` = 11 AND year = '2024-01-01' AND `company id` = 1;
UPDATE `account month totals` SET amount = amount - 3 WHERE `account id` = 12 AND `company id` = 2;
SQL
  local month_line='company "One", account 100.11111 "Land", January 2025 (period "Jan 2025" of "FY 2025"): the month total differs from the journal lines by 1.00 [account id 10, month 2025-01-01, company id 1]'
  local year_line='company "One", account 100.12510 "Bank", the calendar year 2024: the year total differs from its month totals by 2.00 [account id 11, year 2024-01-01, company id 1]'
  local gone_line='company "Two", account id 12 (not among the accounts), January 2025: the month total differs from the journal lines by -3.00 [account id 12, month 2025-01-01, company id 2]'
  code=0; out=$(run_tool "$db" check) || code=$?
  echo "$out"
  expect_code "check names the totals" "$code" 1
  expect_text "check names a month total" "$out" "$month_line"
  expect_text "check names a year total" "$out" "$year_line"
  expect_text "check names an account that is gone" "$out" "$gone_line"

  for p in 1 2 3; do
    STOP_FILE=$stop "$saver" "$db" "$p" 1 10 1000000 "repairsaver$p" 11 &
    pids+=($!)
  done
  savers_saved() { sql "$db" -N -e "SELECT COUNT(*) FROM transactions WHERE \`transaction description\` LIKE 'repairsaver%'"; }
  for _ in $(seq 1 600); do
    [ "$(savers_saved)" -ge 6 ] && break
    sleep 0.05
  done
  echo "entries saved when repair began: $(savers_saved)"
  code=0; out=$(run_tool "$db" repair) || code=$?
  echo "$out"
  saved=$(savers_saved)
  for _ in $(seq 1 600); do
    [ "$(savers_saved)" -ge $((saved + 30)) ] && break
    sleep 0.05
  done
  touch "$stop"
  for p in "${pids[@]}"; do
    wait "$p" || fail "a saver failed during repair"
  done
  expect_code "repair while users save" "$code" 0
  expect_text "repair says what it changed" "$out" "Set the totals of \"One\" to what its journal lines add up to. Before, they read:"
  expect_text "repair names the month total" "$out" "$month_line"
  expect_text "repair names the year total" "$out" "$year_line"
  expect_text "repair names the other company" "$out" "$gone_line"
  [ "$(savers_saved)" -ge $((saved + 30)) ] || fail "the savers saved nothing after repair, so it proves nothing"
  code=0; out=$(run_tool "$db" check) || code=$?
  expect_code "check after repair and the saves" "$code" 0
  [ -z "$(differences "$db")" ] || fail "after repair the totals differ from the lines: $(differences "$db")"
  [ -z "$(year_differences "$db")" ] || fail "after repair the year totals differ from the lines: $(year_differences "$db")"
  code=0; out=$(run_tool "$db" repair) || code=$?
  expect_code "repair of sound books" "$code" 0
  expect_text "repair of sound books" "$out" "Every total agrees with the journal; nothing was changed."
  echo "repair while users save: $(savers_saved) entries saved, the totals equal the lines"
  sql -e "DROP DATABASE \`$db\`"
}

case_newer_database() {
  local db code out
  db=$(database newer)
  sql -e "DROP DATABASE IF EXISTS \`$db\`"
  run_tool "$db" create >/dev/null
  sql "$db" -e "UPDATE \`schema version\` SET version = $((latest + 1))"
  code=0; out=$(run_tool "$db" upgrade) || code=$?
  expect_code "upgrade of a newer database" "$code" 4
  expect_text "upgrade of a newer database" "$out" "at version $((latest + 1)), newer than version $latest"
  code=0; out=$(run_tool "$db" check) || code=$?
  expect_code "check of a newer database" "$code" 1
  sql -e "DROP DATABASE \`$db\`"
}

case_password_never_printed() {
  local code out
  printf 'sentinel-Password-77\n' >"$work/password"
  code=0; out=$(run_tool nothing --password-file "$work/password" check) || code=$?
  expect_code "a wrong password" "$code" 3
  if grep -q sentinel <<<"$out"; then fail "the password was printed: $out"; fi
  code=0; out=$("$tool" --server "$MDB_SOCKET" --database x 2>&1) || code=$?
  expect_code "no command" "$code" 2
  code=0; out=$("$tool" --help 2>&1) || code=$?
  expect_code "--help" "$code" 0
  expect_text "--help" "$out" "4  refused before changing anything"
}

# scripts/run sets up its own server as whoever looks after a shared one does.
for line in 'database_tool upgrade' 'database_tool grant orvane@localhost'; do
  grep -qx "$line" "$top/scripts/run" || fail "scripts/run does not run: $line"
done

case_create_then_check
case_upgrade_first_version_then_again
case_upgrade_while_users_save
case_date_without_a_day
case_half_done_earlier_run
case_killed_mid_step
case_version_2_gains_the_indexes
case_check_names_then_repair_while_users_save
case_newer_database
case_password_never_printed
echo "every case passed"
