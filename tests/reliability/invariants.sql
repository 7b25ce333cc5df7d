-- What must hold in the database whatever several users, dropped connections and typed text did
-- to it. Each statement returns the rows that break one rule, so an empty result is a pass. The
-- line before a statement names its rule. Statements end with a semicolon at the end of a line.

-- a journal entry header without a live line
SELECT t.id, t.`company id`, t.`transaction number`
FROM transactions t
WHERE NOT EXISTS (SELECT 1 FROM `transaction details` d
                  WHERE d.`transaction id` = t.id AND d.deleted = 'No');

-- the live lines of a header do not sum to zero
SELECT d.`transaction id`, SUM(d.amount) AS total
FROM `transaction details` d
WHERE d.deleted = 'No'
GROUP BY d.`transaction id`
HAVING SUM(d.amount) <> 0;

-- the live lines of a header are not numbered 1 to n
SELECT d.`transaction id`, MIN(d.`line nr`) AS first_nr, MAX(d.`line nr`) AS last_nr, COUNT(*) AS line_count
FROM `transaction details` d
WHERE d.deleted = 'No'
GROUP BY d.`transaction id`
HAVING MIN(d.`line nr`) <> 1 OR MAX(d.`line nr`) <> COUNT(*) OR COUNT(DISTINCT d.`line nr`) <> COUNT(*);

-- a line without its header
SELECT d.`transaction id`, d.`line nr`
FROM `transaction details` d
LEFT JOIN transactions t ON t.id = d.`transaction id`
WHERE t.id IS NULL;

-- a journal number used twice in one company and type
SELECT `company id`, `transaction type`, `transaction number`, COUNT(*) AS times
FROM transactions
GROUP BY `company id`, `transaction type`, `transaction number`
HAVING COUNT(*) > 1;

-- a year without a live period
SELECT y.id, y.`financial year description`
FROM `financial years` y
WHERE NOT EXISTS (SELECT 1 FROM `financial periods` p
                  WHERE p.`financial year id` = y.id AND p.`period deleted` = 'No');

-- a period without its year
SELECT p.id, p.`financial year id`
FROM `financial periods` p
LEFT JOIN `financial years` y ON y.id = p.`financial year id`
WHERE y.id IS NULL;

-- the live periods of a year are not numbered 1 to n
SELECT `financial year id`, MIN(`period number`) AS first_nr, MAX(`period number`) AS last_nr, COUNT(*) AS periods
FROM `financial periods`
WHERE `period deleted` = 'No'
GROUP BY `financial year id`
HAVING MIN(`period number`) <> 1 OR MAX(`period number`) <> COUNT(*)
    OR COUNT(DISTINCT `period number`) <> COUNT(*);

-- a live period that ends before it starts
SELECT id, `financial year id`, `period number`
FROM `financial periods`
WHERE `period deleted` = 'No' AND (`start date` IS NULL OR `end date` IS NULL OR `start date` > `end date`);

-- a live period that does not start the day after the previous one ends
SELECT q.`financial year id`, q.`period number`
FROM `financial periods` p
JOIN `financial periods` q ON q.`financial year id` = p.`financial year id`
                          AND q.`period number` = p.`period number` + 1
WHERE p.`period deleted` = 'No' AND q.`period deleted` = 'No'
  AND NOT (q.`start date` <=> DATE_ADD(p.`end date`, INTERVAL 1 DAY));

-- a year whose last day is not the end of its last live period
SELECT y.id, y.`last day of financial year`, p.`end date`
FROM `financial years` y
JOIN (SELECT `financial year id` AS year_id, MAX(`period number`) AS last_nr
      FROM `financial periods` WHERE `period deleted` = 'No'
      GROUP BY `financial year id`) n ON n.year_id = y.id
JOIN `financial periods` p ON p.`financial year id` = y.id AND p.`period number` = n.last_nr
                          AND p.`period deleted` = 'No'
WHERE NOT (y.`last day of financial year` <=> p.`end date`);

-- a period number used twice in one year
SELECT `financial year id`, `period number`, COUNT(*) AS times
FROM `financial periods`
GROUP BY `financial year id`, `period number`
HAVING COUNT(*) > 1;

-- more than one access row for a company and a user
SELECT `company id`, `wp_user id`, COUNT(*) AS times
FROM access
GROUP BY `company id`, `wp_user id`
HAVING COUNT(*) > 1;

-- an access row whose company or user does not exist
SELECT a.id
FROM access a
LEFT JOIN companies c ON c.id = a.`company id`
LEFT JOIN wp_users u ON u.ID = a.`wp_user id`
WHERE c.id IS NULL OR u.ID IS NULL;

-- a company that nobody may administer: its creator's access row is missing
SELECT c.id, c.`company name`
FROM companies c
WHERE NOT EXISTS (SELECT 1 FROM access a WHERE a.`company id` = c.id AND a.administrator = 'Yes');

-- a company name used twice
SELECT `company name`, COUNT(*) AS times
FROM companies
GROUP BY `company name`
HAVING COUNT(*) > 1;

-- a cost centre number used twice in one company
SELECT `company id`, `cost centre number`, COUNT(*) AS times
FROM `cost centres`
GROUP BY `company id`, `cost centre number`
HAVING COUNT(*) > 1;

-- a cost centre description used twice in one company
SELECT `company id`, `cost centre description`, COUNT(*) AS times
FROM `cost centres`
GROUP BY `company id`, `cost centre description`
HAVING COUNT(*) > 1;

-- a year description used twice in one company
SELECT `company id`, `financial year description`, COUNT(*) AS times
FROM `financial years`
GROUP BY `company id`, `financial year description`
HAVING COUNT(*) > 1;

-- a user login used twice
SELECT user_login, COUNT(*) AS times
FROM wp_users
GROUP BY user_login
HAVING COUNT(*) > 1;

-- a user e-mail address used twice
SELECT user_email, COUNT(*) AS times
FROM wp_users
GROUP BY user_email
HAVING COUNT(*) > 1;

-- a meta row without its user
SELECT m.umeta_id, m.user_id
FROM wp_usermeta m
LEFT JOIN wp_users u ON u.ID = m.user_id
WHERE u.ID IS NULL;

-- a meta key written twice for one user
SELECT user_id, meta_key, COUNT(*) AS times
FROM wp_usermeta
GROUP BY user_id, meta_key
HAVING COUNT(*) > 1;

-- an account opened twice on one object and cost centre
SELECT `object id`, `cost centre id`, COUNT(*) AS times
FROM accounts
GROUP BY `object id`, `cost centre id`
HAVING COUNT(*) > 1;

-- A line an edit replaced stays, flagged deleted, and counts in no total.
-- an account month total that is not the sum of its live lines
SELECT sums.`account id`, sums.month, sums.`company id`, SUM(sums.amount) AS difference
FROM (SELECT `account id`, month, `company id`, amount
      FROM `account month totals`
      UNION ALL
      SELECT d.`account id`, t.`transaction date` - INTERVAL DAYOFMONTH(t.`transaction date`) - 1 DAY,
             t.`company id`, -d.amount
      FROM `transaction details` d
      JOIN transactions t ON t.id = d.`transaction id`
      WHERE d.deleted = 'No') AS sums
GROUP BY sums.`account id`, sums.month, sums.`company id`
HAVING SUM(sums.amount) <> 0;

-- an account year total that is not the sum of its live lines
SELECT sums.`account id`, sums.year, sums.`company id`, SUM(sums.amount) AS difference
FROM (SELECT `account id`, year, `company id`, amount
      FROM `account year totals`
      UNION ALL
      SELECT d.`account id`, t.`transaction date` - INTERVAL DAYOFYEAR(t.`transaction date`) - 1 DAY,
             t.`company id`, -d.amount
      FROM `transaction details` d
      JOIN transactions t ON t.id = d.`transaction id`
      WHERE d.deleted = 'No') AS sums
GROUP BY sums.`account id`, sums.year, sums.`company id`
HAVING SUM(sums.amount) <> 0;

-- a posted journal entry without its place in the company's chain, or an unposted one with one
SELECT id, `company id`, posted, `posting number`, `posting hash`
FROM transactions
WHERE (posted = 'Yes') <> (`posting number` IS NOT NULL AND `posting hash` IS NOT NULL AND `posted by` IS NOT NULL);

-- an entry reversed by an entry dated before it
SELECT r.id, r.reverses
FROM transactions r
JOIN transactions o ON o.id = r.reverses
WHERE r.`transaction date` < o.`transaction date` OR r.`company id` <> o.`company id`;
