#!/usr/bin/env bash
# A database made before the account month totals existed gains them when scripts/run starts:
# the table matches the lines already stored, later lines keep it current, and a second start
# changes nothing. Prints what it saw; fails on the first mismatch.
set -euo pipefail
top=${1:?source folder}
. "$top/scripts/lib/mariadb.sh"

if ! grep -q '^mariadb_add_month_totals "$server" orvane ' "$top/scripts/run"; then
  echo "scripts/run does not add the account month totals to an older database" >&2
  exit 1
fi

folder=$(mktemp -d /tmp/orvane-upgrade-XXXXXX)
trap 'mariadb_stop "$folder"; rm -rf "$folder"' EXIT
mariadb_start "$folder"
mariadb_sql "$folder" -e "CREATE DATABASE books"
# The schema as it was before: everything up to the totals.
sed '/^-- Everything from here to the end is the account month totals/,$d' "$top/orvane/db/schema.sql" \
  | mariadb_sql "$folder" books
mariadb_sql "$folder" books <<'SQL'
INSERT INTO transactions (id, `company id`, `transaction type`, `transaction number`, `transaction date`,
                          `transaction description`)
VALUES (1, 1, 'JE', 1, '2024-12-31', 'a'), (2, 1, 'JE', 2, '2025-01-01', 'b'), (3, 2, 'JE', 1, '2025-01-15', 'c');
INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, `line description`, amount)
VALUES (1, 1, 10, '', 100.10), (1, 2, 11, '', -100.10), (2, 1, 10, '', 0.01), (2, 2, 11, '', -0.01),
       (3, 1, 10, '', 7), (3, 2, 12, '', -7), (99, 1, 10, '', 5);
SQL

totals() { mariadb_sql "$folder" books -N -e 'SELECT `account id`, month, `company id`, amount FROM `account month totals` ORDER BY 1, 2, 3' | tr '\t\n' ' ;'; }
# Per account, month and company, the lines' sum less the table's: nothing when they agree.
differences() {
  mariadb_sql "$folder" books -N -e '
    SELECT s.a, s.m, s.c, SUM(s.amount) FROM (
      SELECT `account id` AS a, month AS m, `company id` AS c, amount FROM `account month totals`
      UNION ALL
      SELECT d.`account id`, t.`transaction date` - INTERVAL DAYOFMONTH(t.`transaction date`) - 1 DAY,
             t.`company id`, -d.amount
      FROM `transaction details` d JOIN transactions t ON t.id = d.`transaction id`) AS s
    GROUP BY s.a, s.m, s.c HAVING SUM(s.amount) <> 0'
}
expect() {   # what happened, what the table must hold
  local seen diff
  seen=$(totals)
  diff=$(differences)
  echo "$1: $seen"
  if [ "$seen" != "$2" ] || [ -n "$diff" ]; then
    echo "expected: $2" >&2
    [ -z "$diff" ] || echo "differs from the lines: $diff" >&2
    exit 1
  fi
}

mariadb_add_month_totals "$folder" books "$top/orvane/db/schema.sql"
expect "added to a database with lines" \
  "10 2024-12-01 1 100.10;10 2025-01-01 1 0.01;10 2025-01-01 2 7.00;11 2024-12-01 1 -100.10;11 2025-01-01 1 -0.01;12 2025-01-01 2 -7.00;"

mariadb_sql "$folder" books -e "INSERT INTO \`transaction details\` (\`transaction id\`, \`line nr\`, \`account id\`, \`line description\`, amount) VALUES (2, 3, 10, '', 2.5)"
expect "a line saved afterwards" \
  "10 2024-12-01 1 100.10;10 2025-01-01 1 2.51;10 2025-01-01 2 7.00;11 2024-12-01 1 -100.10;11 2025-01-01 1 -0.01;12 2025-01-01 2 -7.00;"

mariadb_add_month_totals "$folder" books "$top/orvane/db/schema.sql"
expect "started again" \
  "10 2024-12-01 1 100.10;10 2025-01-01 1 2.51;10 2025-01-01 2 7.00;11 2024-12-01 1 -100.10;11 2025-01-01 1 -0.01;12 2025-01-01 2 -7.00;"
