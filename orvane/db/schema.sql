-- Orvane Accounting: the tables of the shared MariaDB/MySQL database.
-- Load into an empty database, then load objects.sql for the chart of objects (orvane-database
-- create does both). A database made from this file is at the version stamped at its end.
-- Names with blanks are the names the program uses, so they stay in back-quotes.
-- The program reads before it writes to keep business keys unique, but several users save at
-- the same time, so the unique keys below are what actually keeps duplicates out.
-- Unique keys lead with the parent id, so they also serve the look-ups by company, year and user.
-- No foreign keys: rows are never deleted and the program inserts parents before children.

-- Users in the WordPress layout, so the same rows can serve a WordPress site.
-- user_pass holds the 32-character hex digest, never a WordPress hash.
CREATE TABLE wp_users (
  ID                  BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  user_login          VARCHAR(60)     NOT NULL DEFAULT '',
  user_pass           VARCHAR(32)     NOT NULL DEFAULT '',
  user_nicename       VARCHAR(50)     NOT NULL DEFAULT '',
  user_email          VARCHAR(100)    NOT NULL DEFAULT '',
  user_url            VARCHAR(100)    NOT NULL DEFAULT '',
  user_registered     DATETIME        NOT NULL DEFAULT CURRENT_TIMESTAMP,
  user_activation_key VARCHAR(255)    NOT NULL DEFAULT '',
  user_status         INT             NOT NULL DEFAULT 0,
  display_name        VARCHAR(250)    NOT NULL DEFAULT '',
  spam                TINYINT         NOT NULL DEFAULT 0,
  deleted             TINYINT         NOT NULL DEFAULT 0,
  PRIMARY KEY (ID),
  UNIQUE KEY uq_user_login (user_login),
  UNIQUE KEY uq_user_email (user_email),
  KEY ix_user_nicename (user_nicename)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE wp_usermeta (
  umeta_id   BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  user_id    BIGINT UNSIGNED NOT NULL DEFAULT 0,
  meta_key   VARCHAR(255)    NULL DEFAULT NULL,
  meta_value LONGTEXT        NULL,
  PRIMARY KEY (umeta_id),
  KEY ix_user_id (user_id),
  KEY ix_meta_key (meta_key(191))
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE companies (
  id             INT          NOT NULL AUTO_INCREMENT,
  `company name` VARCHAR(100) NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uq_company_name (`company name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One row per user and company. The two levels default to the lowest level because the
-- program inserts rows without them and later reads them as one of the four level texts.
CREATE TABLE access (
  id                 INT             NOT NULL AUTO_INCREMENT,
  `company id`       INT             NOT NULL,
  `wp_user id`       BIGINT UNSIGNED NOT NULL,
  `access company`   VARCHAR(3)      NOT NULL DEFAULT 'No',
  administrator      VARCHAR(3)      NOT NULL DEFAULT 'No',
  `trial balance`    VARCHAR(20)     NOT NULL DEFAULT 'No access',
  `journal entries`  VARCHAR(20)     NOT NULL DEFAULT 'No access',
  PRIMARY KEY (id),
  UNIQUE KEY uq_access_company_user (`company id`, `wp_user id`),
  KEY ix_access_user (`wp_user id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The number is typed as digits and kept as a number: 050 and 50 are one cost centre, and the
-- list and the reports order and compare them as numbers.
CREATE TABLE `cost centres` (
  id                        INT          NOT NULL AUTO_INCREMENT,
  `company id`              INT          NOT NULL,
  `cost centre number`      INT UNSIGNED NOT NULL,
  `cost centre description` VARCHAR(100) NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uq_cost_centre_number (`company id`, `cost centre number`),
  UNIQUE KEY uq_cost_centre_description (`company id`, `cost centre description`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The chart of objects, delivered with the database and never written by the program.
-- An object's parent is the nearest preceding object one level up in number order.
CREATE TABLE objects (
  id                   INT          NOT NULL AUTO_INCREMENT,
  `object number`      INT          NOT NULL,
  `object description` VARCHAR(100) NOT NULL,
  `posting type`       VARCHAR(50)  NOT NULL,
  level                INT          NOT NULL,
  `use for account`    VARCHAR(3)   NOT NULL DEFAULT 'No',
  classification       VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  UNIQUE KEY uq_object_number (`object number`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- An account is one object opened for one cost centre, and belongs to that cost centre's company.
CREATE TABLE accounts (
  id                    INT          NOT NULL AUTO_INCREMENT,
  `cost centre id`      INT          NOT NULL,
  `object id`           INT          NOT NULL,
  `account description` VARCHAR(100) NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uq_account_object_cost_centre (`object id`, `cost centre id`),
  KEY ix_account_cost_centre (`cost centre id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE `financial years` (
  id                           INT          NOT NULL AUTO_INCREMENT,
  `company id`                 INT          NOT NULL,
  `financial year description` VARCHAR(100) NOT NULL,
  `last day of financial year` DATE         NULL DEFAULT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uq_financial_year_description (`company id`, `financial year description`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A period number no longer used by its year keeps its row, flagged as deleted.
CREATE TABLE `financial periods` (
  id                   INT          NOT NULL AUTO_INCREMENT,
  `financial year id`  INT          NOT NULL,
  `period number`      INT          NOT NULL,
  `start date`         DATE         NOT NULL,
  `end date`           DATE         NOT NULL,
  `period description` VARCHAR(100) NOT NULL,
  `period open`        VARCHAR(3)   NOT NULL DEFAULT 'No',
  `period deleted`     VARCHAR(3)   NOT NULL DEFAULT 'No',
  PRIMARY KEY (id),
  UNIQUE KEY uq_period_number (`financial year id`, `period number`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Journal entry headers, numbered per company and type.
CREATE TABLE transactions (
  id                        INT             NOT NULL AUTO_INCREMENT,
  `company id`              INT             NOT NULL,
  `transaction type`        VARCHAR(50)     NOT NULL,
  `transaction number`      INT             NOT NULL,
  `transaction date`        DATE            NOT NULL,
  `transaction description` VARCHAR(100)    NOT NULL,
  posted                    VARCHAR(3)      NOT NULL DEFAULT 'No',
  `created by`              BIGINT UNSIGNED NULL DEFAULT NULL,
  `edited by`               BIGINT UNSIGNED NULL DEFAULT NULL,
  `posted by`               BIGINT UNSIGNED NULL DEFAULT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uq_transaction_number (`company id`, `transaction type`, `transaction number`),
  KEY ix_transaction_company_date (`company id`, `transaction date`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Journal entry lines. A rewritten entry keeps its old lines, flagged as deleted, so a line
-- is found by header and line number. The id is for the access layer, which updates rows by key.
-- Amounts reach 900000000 per line and the reports sum many lines, hence 15 digits.
-- The trial balance sums an account's lines by date: its index by account carries the header
-- and the amount, so the lines are read from the index alone (the header's date comes from the
-- headers' primary key; their index by company and date holds the id as every InnoDB index does).
CREATE TABLE `transaction details` (
  id                 INT           NOT NULL AUTO_INCREMENT,
  `transaction id`   INT           NOT NULL,
  `line nr`          INT           NOT NULL,
  `account id`       INT           NOT NULL,
  `line description` TEXT          NOT NULL,
  amount             DECIMAL(15,2) NOT NULL DEFAULT 0,
  deleted            VARCHAR(3)    NOT NULL DEFAULT 'No',
  PRIMARY KEY (id),
  KEY ix_detail_transaction_line (`transaction id`, `line nr`),
  KEY ix_detail_account (`account id`, `transaction id`, amount)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Program files published for the updater, with the version of each.
CREATE TABLE `file list` (
  id          INT          NOT NULL AUTO_INCREMENT,
  `file name` VARCHAR(255) NOT NULL,
  version     INT          NOT NULL DEFAULT 0,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Each part from a "Version N:" line on is what version N added to the one before. orvane-database
-- upgrade runs the part on a database of the version before: each CREATE TABLE before it holds
-- the step's tables (so each must read IF NOT EXISTS), everything else while it holds them, each
-- trigger after dropping the one of the same name that an unfinished earlier run may have left
-- (a part that makes an earlier part's trigger anew drops it first, so the whole file runs too).
-- A step ends by raising the version; a step cut short leaves the version where it was and is
-- run again from its start. A new part needs its step in orvane/db/tool/DatabaseTool.cpp (the
-- tables it holds, the rows it cannot convert, how it fills what it adds), the stamp at the end
-- raised, and CurrentSchemaVersion in orvane/db/SchemaVersion.h with it.

-- ------------------------------------------------------------------------------------------------
-- Version 2: the schema version and the account month totals.

-- Which version of this file the database is at, in one row. The program reads it at start-up
-- and works only with the version it was made for; orvane-database raises it as each step ends.
-- A database without the table is at version 1.
CREATE TABLE IF NOT EXISTS `schema version` (
  version INT NOT NULL,
  PRIMARY KEY (version)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Per account, month and the header's company, the sum of the account's lines: what the trial
-- balance reads instead of every line of every earlier year, so its cost does not grow with the
-- years of history. The triggers below keep it in the same transaction as the lines and headers
-- they follow; nothing else writes it but the upgrade that adds it, which fills it from the
-- lines. `month` is the first day of the month of the header's date.
--
-- The table can only agree with the lines if every line has its header, so the triggers refuse
-- what would leave a line without one: a line for a header that does not exist, a header
-- removed or renumbered while it has lines. They refuse by writing NULL into `month` (a
-- single statement cannot signal), which the server rejects as "Column 'month' cannot be null"
-- under the strict SQL mode the triggers are made in (the server's default, and the program's).
-- A header is always written before its lines, so inserting one needs no trigger (one would have
-- to lock the gap where the next lines go and so make every save wait for every other).
CREATE TABLE IF NOT EXISTS `account month totals` (
  `account id` INT           NOT NULL,
  month        DATE          NOT NULL,
  `company id` INT           NOT NULL,
  amount       DECIMAL(17,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (`account id`, month, `company id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TRIGGER `account month totals line added` AFTER INSERT ON `transaction details` FOR EACH ROW
  INSERT INTO `account month totals` (`account id`, month, `company id`, amount)
  SELECT NEW.`account id`, `transaction date` - INTERVAL DAYOFMONTH(`transaction date`) - 1 DAY,
         `company id`, NEW.amount
  FROM (SELECT NEW.`transaction id` AS header) AS line
  LEFT JOIN transactions ON transactions.id = line.header
  ON DUPLICATE KEY UPDATE amount = `account month totals`.amount + VALUES(amount);

CREATE TRIGGER `account month totals line changed` AFTER UPDATE ON `transaction details` FOR EACH ROW
  INSERT INTO `account month totals` (`account id`, month, `company id`, amount)
  SELECT changed.account, `transaction date` - INTERVAL DAYOFMONTH(`transaction date`) - 1 DAY,
         `company id`, changed.amount
  FROM (SELECT OLD.`transaction id` AS header, OLD.`account id` AS account, -OLD.amount AS amount
        UNION ALL
        SELECT NEW.`transaction id`, NEW.`account id`, NEW.amount) AS changed
  LEFT JOIN transactions ON transactions.id = changed.header
  WHERE OLD.amount <> NEW.amount OR OLD.`account id` <> NEW.`account id`
        OR OLD.`transaction id` <> NEW.`transaction id`
  ON DUPLICATE KEY UPDATE amount = `account month totals`.amount + VALUES(amount);

CREATE TRIGGER `account month totals line removed` AFTER DELETE ON `transaction details` FOR EACH ROW
  INSERT INTO `account month totals` (`account id`, month, `company id`, amount)
  SELECT OLD.`account id`, `transaction date` - INTERVAL DAYOFMONTH(`transaction date`) - 1 DAY,
         `company id`, -OLD.amount
  FROM transactions WHERE id = OLD.`transaction id`
  ON DUPLICATE KEY UPDATE amount = `account month totals`.amount + VALUES(amount);

-- A header moved to another date or company takes its lines' sums along; any other change to
-- a header (its description, whether it is posted) reads no lines.
CREATE TRIGGER `account month totals header changed` AFTER UPDATE ON transactions FOR EACH ROW
  INSERT INTO `account month totals` (`account id`, month, `company id`, amount)
  SELECT moved.account, moved.month, moved.company, moved.amount
  FROM (SELECT `account id` AS account,
               OLD.`transaction date` - INTERVAL DAYOFMONTH(OLD.`transaction date`) - 1 DAY AS month,
               OLD.`company id` AS company, -SUM(amount) AS amount
        FROM `transaction details`
        WHERE `transaction id` = OLD.id
          AND (OLD.`transaction date` <> NEW.`transaction date` OR OLD.`company id` <> NEW.`company id`)
        GROUP BY `account id`
        UNION ALL
        SELECT `account id`,
               NEW.`transaction date` - INTERVAL DAYOFMONTH(NEW.`transaction date`) - 1 DAY,
               NEW.`company id`, SUM(amount)
        FROM `transaction details`
        WHERE `transaction id` = OLD.id
          AND (OLD.`transaction date` <> NEW.`transaction date` OR OLD.`company id` <> NEW.`company id`)
        GROUP BY `account id`
        UNION ALL
        SELECT `account id`, NULL, NULL, 0
        FROM `transaction details`
        WHERE `transaction id` = OLD.id AND OLD.id <> NEW.id) AS moved
  ON DUPLICATE KEY UPDATE amount = `account month totals`.amount + VALUES(amount);

CREATE TRIGGER `account month totals header removed` AFTER DELETE ON transactions FOR EACH ROW
  INSERT INTO `account month totals` (`account id`, month, `company id`, amount)
  SELECT `account id`, NULL, NULL, 0
  FROM `transaction details` WHERE `transaction id` = OLD.id
  LIMIT 1;

-- ------------------------------------------------------------------------------------------------
-- Version 3: the journal lines of a trial balance amount reached by date.

-- "Journal Lines" on an object row lists the lines of many accounts over a period in date and
-- number order, a page at a time. The lines carry no date: they are reached through their
-- headers, read in that order by company (or, for "All", by date alone) so that a page stops
-- after the headers it shows, and the lines of a header are read from their index with their
-- account and amount, without the rows themselves. The step may be run again: each index is
-- dropped and added only where it is still missing.
ALTER TABLE transactions
  DROP INDEX IF EXISTS ix_transaction_company_date,
  ADD INDEX IF NOT EXISTS ix_transaction_company_date_number (`company id`, `transaction date`, `transaction number`),
  ADD INDEX IF NOT EXISTS ix_transaction_date_number (`transaction date`, `transaction number`);

ALTER TABLE `transaction details`
  DROP INDEX IF EXISTS ix_detail_transaction_line,
  ADD INDEX IF NOT EXISTS ix_detail_transaction_line_account (`transaction id`, `line nr`, `account id`, amount);

-- ------------------------------------------------------------------------------------------------
-- Version 4: the account year totals.

-- Per account, calendar year and the header's company, the sum of the account's month totals:
-- what the trial balance reads for the calendar years before the one its year begins in, so
-- that ten years of history cost it no more than one. `year` is the first day of the calendar
-- year. The triggers below keep it from the month totals, in the same statement as each change
-- to them, so it follows the lines in the same transaction as they do; nothing else writes it
-- but the upgrade that adds it, which fills it from the month totals.
CREATE TABLE IF NOT EXISTS `account year totals` (
  `account id` INT           NOT NULL,
  year         DATE          NOT NULL,
  `company id` INT           NOT NULL,
  amount       DECIMAL(17,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (`account id`, year, `company id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TRIGGER `account year totals month added` AFTER INSERT ON `account month totals` FOR EACH ROW
  INSERT INTO `account year totals` (`account id`, year, `company id`, amount)
  VALUES (NEW.`account id`, NEW.month - INTERVAL DAYOFYEAR(NEW.month) - 1 DAY, NEW.`company id`, NEW.amount)
  ON DUPLICATE KEY UPDATE amount = `account year totals`.amount + VALUES(amount);

CREATE TRIGGER `account year totals month changed` AFTER UPDATE ON `account month totals` FOR EACH ROW
  INSERT INTO `account year totals` (`account id`, year, `company id`, amount)
  SELECT changed.account, changed.month - INTERVAL DAYOFYEAR(changed.month) - 1 DAY, changed.company, changed.amount
  FROM (SELECT OLD.`account id` AS account, OLD.month AS month, OLD.`company id` AS company, -OLD.amount AS amount
        UNION ALL
        SELECT NEW.`account id`, NEW.month, NEW.`company id`, NEW.amount) AS changed
  ON DUPLICATE KEY UPDATE amount = `account year totals`.amount + VALUES(amount);

CREATE TRIGGER `account year totals month removed` AFTER DELETE ON `account month totals` FOR EACH ROW
  INSERT INTO `account year totals` (`account id`, year, `company id`, amount)
  VALUES (OLD.`account id`, OLD.month - INTERVAL DAYOFYEAR(OLD.month) - 1 DAY, OLD.`company id`, -OLD.amount)
  ON DUPLICATE KEY UPDATE amount = `account year totals`.amount + VALUES(amount);

-- ------------------------------------------------------------------------------------------------
-- Version 5: the month totals reached by company and month.

-- The trial balance reads the months of its year for the companies it shows. Through the primary
-- key, which leads with the account, that means every month of each account's whole history;
-- by company and month it is the year's months alone, and with the amount in the index the rows
-- themselves are not read. Built beside the table while users go on saving.
ALTER TABLE `account month totals`
  ADD INDEX IF NOT EXISTS ix_month_totals_company_month (`company id`, month, `account id`, amount);

-- ------------------------------------------------------------------------------------------------
-- Version 6: an entry's life: edited while unposted, posted into a chain of hashes, and a trail.

-- Every create, edit, post and reversal of a journal entry, and every period closed or reopened,
-- with who did it and when by the server's clock (the trigger below sets `changed at`, whatever
-- the program sends). Rows are only ever added: the program's account may insert and read them,
-- never change or remove them. An edit's row names the revision it replaced; that revision's
-- lines stay in `transaction details`, flagged deleted, under the same revision number.
CREATE TABLE IF NOT EXISTS `journal history` (
  id                    INT             NOT NULL AUTO_INCREMENT,
  `company id`          INT             NOT NULL,
  `transaction id`      INT             NULL DEFAULT NULL,
  `financial period id` INT             NULL DEFAULT NULL,
  action                VARCHAR(20)     NOT NULL,
  `wp_user id`          BIGINT UNSIGNED NOT NULL,
  `changed at`          DATETIME        NOT NULL DEFAULT CURRENT_TIMESTAMP,
  revision              INT             NULL DEFAULT NULL,
  details               VARCHAR(255)    NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_history_transaction (`transaction id`, id),
  KEY ix_history_period (`financial period id`, id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A header's revision counts its edits (1 as first saved); the lines carry the revision they
-- were saved in, so every earlier version of an entry can be shown. An edit checks in its
-- transaction that the revision it started from is still the stored one, so of two users
-- editing one entry the second is refused instead of mixing the two.
-- `reverses` is the id of the entry a reversal undoes; its unique key lets an entry be reversed
-- once (NULLs, the entries that reverse nothing, are not compared).
-- Posting numbers a company's posted entries 1, 2, ... in the order they were posted, and
-- `posting hash` is the SHA-256 of the entry's content and of `previous hash`, the hash of the
-- company's posted entry before it (README: the exact bytes), so a change to a posted entry, or
-- one taken out, shows as a hash or a number that no longer fits. The previous hash is kept
-- with each entry so that every entry can still be checked on its own after a gap. All are
-- added as the last columns, which the server does in place, at once, while users save.
ALTER TABLE transactions
  ADD COLUMN IF NOT EXISTS `edited at` DATETIME NULL DEFAULT NULL,
  ADD COLUMN IF NOT EXISTS `posted at` DATETIME NULL DEFAULT NULL,
  ADD COLUMN IF NOT EXISTS revision INT NOT NULL DEFAULT 1,
  ADD COLUMN IF NOT EXISTS reverses INT NULL DEFAULT NULL,
  ADD COLUMN IF NOT EXISTS `posting number` INT NULL DEFAULT NULL,
  ADD COLUMN IF NOT EXISTS `posting hash` CHAR(64) NULL DEFAULT NULL,
  ADD COLUMN IF NOT EXISTS `previous hash` CHAR(64) NULL DEFAULT NULL;

ALTER TABLE transactions
  ADD UNIQUE INDEX IF NOT EXISTS uq_transaction_reverses (reverses),
  ADD UNIQUE INDEX IF NOT EXISTS uq_transaction_posting_number (`company id`, `posting number`);

ALTER TABLE `transaction details`
  ADD COLUMN IF NOT EXISTS revision INT NOT NULL DEFAULT 1;

CREATE TRIGGER `journal history time` BEFORE INSERT ON `journal history` FOR EACH ROW
  SET NEW.`changed at` = NOW();

-- What the program must never do, refused by the database itself. A single statement cannot
-- signal, so each refusal writes its reason into a whole-number column, which the server rejects
-- under the strict SQL mode the triggers are made in ("Incorrect integer value: 'A posted journal
-- entry cannot be changed' for column ..."); otherwise the column keeps its value.
-- A header is stored unposted and posted afterwards by one UPDATE that also stores its place in
-- the chain; once posted, nothing of it changes, `posted` included.
CREATE TRIGGER `journal entry stored unposted` BEFORE INSERT ON transactions FOR EACH ROW
  SET NEW.`transaction number` = IF(NEW.posted <> 'No' OR NEW.`posting number` IS NOT NULL,
                                    'A journal entry is stored unposted and posted afterwards',
                                    NEW.`transaction number`);

CREATE TRIGGER `posted journal entry kept` BEFORE UPDATE ON transactions FOR EACH ROW
  SET NEW.`transaction number` = IF(OLD.posted = 'Yes', 'A posted journal entry cannot be changed',
                                    NEW.`transaction number`);

-- The lines of a posted entry are neither changed nor added to, and no line moves under one.
CREATE TRIGGER `posted journal entry lines kept` BEFORE UPDATE ON `transaction details` FOR EACH ROW
  SET NEW.`line nr` = IF(EXISTS (SELECT 1 FROM transactions
                                 WHERE id IN (OLD.`transaction id`, NEW.`transaction id`) AND posted = 'Yes'),
                         'The lines of a posted journal entry cannot be changed', NEW.`line nr`);

CREATE TRIGGER `posted journal entry lines closed` BEFORE INSERT ON `transaction details` FOR EACH ROW
  SET NEW.`line nr` = IF(EXISTS (SELECT 1 FROM transactions WHERE id = NEW.`transaction id` AND posted = 'Yes'),
                         'No line can be added to a posted journal entry', NEW.`line nr`);

-- The month totals count the live lines only: a line an edit replaced stays, flagged deleted,
-- and leaves the totals in the same statement. The triggers of version 2 are made again so.
DROP TRIGGER IF EXISTS `account month totals line added`;
CREATE TRIGGER `account month totals line added` AFTER INSERT ON `transaction details` FOR EACH ROW
  INSERT INTO `account month totals` (`account id`, month, `company id`, amount)
  SELECT NEW.`account id`, `transaction date` - INTERVAL DAYOFMONTH(`transaction date`) - 1 DAY,
         `company id`, IF(NEW.deleted = 'No', NEW.amount, 0)
  FROM (SELECT NEW.`transaction id` AS header) AS line
  LEFT JOIN transactions ON transactions.id = line.header
  ON DUPLICATE KEY UPDATE amount = `account month totals`.amount + VALUES(amount);

DROP TRIGGER IF EXISTS `account month totals line changed`;
CREATE TRIGGER `account month totals line changed` AFTER UPDATE ON `transaction details` FOR EACH ROW
  INSERT INTO `account month totals` (`account id`, month, `company id`, amount)
  SELECT changed.account, `transaction date` - INTERVAL DAYOFMONTH(`transaction date`) - 1 DAY,
         `company id`, changed.amount
  FROM (SELECT OLD.`transaction id` AS header, OLD.`account id` AS account,
               IF(OLD.deleted = 'No', -OLD.amount, 0) AS amount
        UNION ALL
        SELECT NEW.`transaction id`, NEW.`account id`, IF(NEW.deleted = 'No', NEW.amount, 0)) AS changed
  LEFT JOIN transactions ON transactions.id = changed.header
  WHERE OLD.amount <> NEW.amount OR OLD.`account id` <> NEW.`account id`
        OR OLD.`transaction id` <> NEW.`transaction id` OR OLD.deleted <> NEW.deleted
  ON DUPLICATE KEY UPDATE amount = `account month totals`.amount + VALUES(amount);

DROP TRIGGER IF EXISTS `account month totals line removed`;
CREATE TRIGGER `account month totals line removed` AFTER DELETE ON `transaction details` FOR EACH ROW
  INSERT INTO `account month totals` (`account id`, month, `company id`, amount)
  SELECT OLD.`account id`, `transaction date` - INTERVAL DAYOFMONTH(`transaction date`) - 1 DAY,
         `company id`, IF(OLD.deleted = 'No', -OLD.amount, 0)
  FROM transactions WHERE id = OLD.`transaction id`
  ON DUPLICATE KEY UPDATE amount = `account month totals`.amount + VALUES(amount);

DROP TRIGGER IF EXISTS `account month totals header changed`;
CREATE TRIGGER `account month totals header changed` AFTER UPDATE ON transactions FOR EACH ROW
  INSERT INTO `account month totals` (`account id`, month, `company id`, amount)
  SELECT moved.account, moved.month, moved.company, moved.amount
  FROM (SELECT `account id` AS account,
               OLD.`transaction date` - INTERVAL DAYOFMONTH(OLD.`transaction date`) - 1 DAY AS month,
               OLD.`company id` AS company, -SUM(amount) AS amount
        FROM `transaction details`
        WHERE `transaction id` = OLD.id AND deleted = 'No'
          AND (OLD.`transaction date` <> NEW.`transaction date` OR OLD.`company id` <> NEW.`company id`)
        GROUP BY `account id`
        UNION ALL
        SELECT `account id`,
               NEW.`transaction date` - INTERVAL DAYOFMONTH(NEW.`transaction date`) - 1 DAY,
               NEW.`company id`, SUM(amount)
        FROM `transaction details`
        WHERE `transaction id` = OLD.id AND deleted = 'No'
          AND (OLD.`transaction date` <> NEW.`transaction date` OR OLD.`company id` <> NEW.`company id`)
        GROUP BY `account id`
        UNION ALL
        SELECT `account id`, NULL, NULL, 0
        FROM `transaction details`
        WHERE `transaction id` = OLD.id AND OLD.id <> NEW.id) AS moved
  ON DUPLICATE KEY UPDATE amount = `account month totals`.amount + VALUES(amount);

-- ------------------------------------------------------------------------------------------------
-- Version stamp: the version of the last part above, which a database made from this file is at.
INSERT INTO `schema version` (version) VALUES (6);
