/*
 * Brings a PostgreSQL database to the election schema at version 6 and words the message that
 * compares a server's schema version with this program's. The work is one SQL script, sent once
 * the database's encoding is known to be UTF8. In the database, kiosks and operators reach the
 * tables through SECURITY DEFINER functions: check_in_voter turns a name into a ballot token,
 * count_vote takes one vote per post on it, end_ballot drops it, and the counters view adds vote
 * rows to base counts. The lists_state row ties votes to the lists: store_lists and new_election
 * raise its version.
 */
#include "server_store/server_schema.h"

#include "base/error.h"
#include "server_store/server_connection.h"

namespace urna::server {
namespace {

// Posts are numbered 1 to 6 in catalogue order, slots 1 to 10. The voters table holds the folded
// name alone (UTF-8, folded by the kiosk as foldCaseUtf8 folds it): no time, no kiosk, no serial,
// nothing that orders check-ins or ties them to votes. A check-in that is accepted makes a ballot,
// a random token the kiosk votes with, kept without the name, the time or the kiosk; a vote is one
// appended row of its post and slot, without the ballot. Receipts are random tokens of the kiosk's
// that make a check-in sent again after a lost reply count once.
constexpr const char* kScript = R"sql(
BEGIN;
SELECT pg_advisory_xact_lock(hashtext('urna server init'));

-- Names are stored as typed, every letter included: only UTF-8 holds them all (and this script's
-- own Russian messages).
DO $$
BEGIN
    IF pg_encoding_to_char((SELECT encoding FROM pg_database
                            WHERE datname = current_database())) <> 'UTF8' THEN
        RAISE EXCEPTION 'База данных % не в кодировке UTF8: создайте её заново с ENCODING ''UTF8''',
            current_database();
    END IF;
END $$;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'urna_owner') THEN
        CREATE ROLE urna_owner NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'urna_kiosk') THEN
        CREATE ROLE urna_kiosk NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'urna_operator') THEN
        CREATE ROLE urna_operator NOLOGIN;
    END IF;
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO urna_kiosk, urna_operator',
                   current_database());
END $$;

CREATE SCHEMA IF NOT EXISTS urna AUTHORIZATION urna_owner;
REVOKE ALL ON SCHEMA urna FROM PUBLIC;
GRANT USAGE ON SCHEMA urna TO urna_kiosk, urna_operator;
SET LOCAL ROLE urna_owner;

CREATE TABLE IF NOT EXISTS urna.schema_version (version integer NOT NULL);
DO $$
DECLARE
    stored integer;
BEGIN
    SELECT max(version) INTO stored FROM urna.schema_version;
    IF stored > 6 THEN
        RAISE EXCEPTION 'схема выборов на сервере новее этой программы (версия %)', stored;
    ELSIF stored IS NULL THEN
        INSERT INTO urna.schema_version VALUES (6);
        stored := 6;
    END IF;
    IF stored < 3 THEN
        -- Versions 1 and 2 had the same tables; their functions are replaced below. Their kiosks
        -- folded the names of voters by the letters of windows-1251, which Unicode folds alike but
        -- for the micro sign: its names are folded anew (a name checked in both ways keeps both
        -- rows, so no voter is lost from the count).
        UPDATE urna.voters v SET folded_name = replace(v.folded_name, 'µ', 'μ')
            WHERE strpos(v.folded_name, 'µ') > 0 AND NOT EXISTS (
                SELECT FROM urna.voters w WHERE w.folded_name = replace(v.folded_name, 'µ', 'μ'));
    END IF;
    -- Version 6 counts a vote as a row of its own: the counters of before are the counts the
    -- votes add to.
    IF stored < 6 AND (SELECT c.relkind FROM pg_class c
                       WHERE c.oid = to_regclass('urna.counters')) = 'r' THEN
        ALTER TABLE urna.counters RENAME TO base_counts;
    END IF;
    -- Version 4 adds the polls (open from the start), version 5 the voter roll, version 6 the
    -- ballots, the votes' rows and the kiosk logins' check-ins: tables below, made where missing.
    UPDATE urna.schema_version SET version = 6;
END $$;

CREATE TABLE IF NOT EXISTS urna.lists (
    post smallint NOT NULL CHECK (post BETWEEN 1 AND 6),
    slot smallint NOT NULL CHECK (slot BETWEEN 1 AND 10),
    name text NOT NULL,
    PRIMARY KEY (post, slot));
CREATE TABLE IF NOT EXISTS urna.lists_state (
    only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row),
    version bigint NOT NULL);
INSERT INTO urna.lists_state VALUES (true, 0) ON CONFLICT DO NOTHING;
-- The counts that the votes' rows add to: zeroes of stored lists, and the counts of schemas before
-- version 6.
CREATE TABLE IF NOT EXISTS urna.base_counts (
    post smallint NOT NULL CHECK (post BETWEEN 1 AND 6),
    slot smallint NOT NULL CHECK (slot BETWEEN 1 AND 10),
    count integer NOT NULL,
    CONSTRAINT counters_pkey PRIMARY KEY (post, slot));
-- One row per vote, only ever added (and removed with its post's counts): no vote waits for
-- another's transaction, as it would for a counter's row.
CREATE TABLE IF NOT EXISTS urna.votes (
    post smallint NOT NULL CHECK (post BETWEEN 1 AND 6),
    slot smallint NOT NULL CHECK (slot BETWEEN 1 AND 10));
CREATE INDEX IF NOT EXISTS votes_post_slot ON urna.votes (post, slot);
-- Every vote takes a number before its row is added, so that the rows are never more than the
-- numbers taken: a vote counts its candidate's rows only when the count could be near the limit.
-- A schema made before the numbers starts them past the rows it holds.
DO $$
BEGIN
    IF to_regclass('urna.vote_numbers') IS NULL THEN
        CREATE SEQUENCE urna.vote_numbers;
        LOCK TABLE urna.votes IN SHARE MODE;
        PERFORM setval('urna.vote_numbers', (SELECT count(*) FROM urna.votes) + 1);
    END IF;
END $$;
-- The counts: a slot has one when it has a base count or a vote.
CREATE OR REPLACE VIEW urna.counters AS
    SELECT t.post, t.slot, sum(t.count)::integer AS count
    FROM (SELECT b.post, b.slot, b.count::bigint AS count FROM urna.base_counts b
          UNION ALL
          SELECT v.post, v.slot, count(*) FROM urna.votes v GROUP BY v.post, v.slot) t
    GROUP BY t.post, t.slot;
CREATE TABLE IF NOT EXISTS urna.voters (folded_name text PRIMARY KEY);
-- The polls: open (closed = false) from the start; changed_at is the time of the last open or
-- close, NULL while the election has had none.
CREATE TABLE IF NOT EXISTS urna.polls (
    only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row),
    closed boolean NOT NULL,
    changed_at timestamptz);
INSERT INTO urna.polls VALUES (true, false, NULL) ON CONFLICT DO NOTHING;
CREATE TABLE IF NOT EXISTS urna.receipts (token bytea PRIMARY KEY);
-- The voter roll. A name of the roll is kept as the operator's urna-operator gave it and by its
-- key, the name with single blanks folded as check-ins fold names; with a roll the check-in takes
-- only a key on it, and checks in the key. A new election keeps the roll.
CREATE TABLE IF NOT EXISTS urna.roll (
    key text PRIMARY KEY,
    name text NOT NULL,
    class text NOT NULL,
    position integer NOT NULL UNIQUE);
-- The live ballots: made by an accepted check-in (receipt: the kiosk's token of that attempt),
-- ended by the kiosk's next-voter or idle reset and by a new election. ballot_posts: the posts a
-- live ballot has voted on.
CREATE TABLE IF NOT EXISTS urna.ballots (token bytea PRIMARY KEY, receipt bytea NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS urna.ballot_posts (
    ballot bytea NOT NULL,
    post smallint NOT NULL,
    PRIMARY KEY (ballot, post));
-- Each kiosk login that server init found: its check-ins in this election, and its clock, a
-- sequence that holds the time (milliseconds since 1970) of its last check-in that looked a name
-- up. A sequence's value is not rolled back: a check-in tried in a transaction that is then
-- rolled back costs its time all the same.
CREATE TABLE IF NOT EXISTS urna.kiosk_logins (
    login name PRIMARY KEY,
    clock regclass NOT NULL,
    check_ins bigint NOT NULL DEFAULT 0);
-- The shortest time between two check-ins of one kiosk login.
CREATE TABLE IF NOT EXISTS urna.settings (
    only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row),
    check_in_interval interval NOT NULL);
INSERT INTO urna.settings VALUES (true, interval '10 seconds') ON CONFLICT DO NOTHING;

CREATE TABLE IF NOT EXISTS urna.archived_elections (
    election integer PRIMARY KEY,
    archived_at timestamptz NOT NULL DEFAULT now(),
    lists_kept boolean NOT NULL);
CREATE TABLE IF NOT EXISTS urna.archived_lists (
    election integer NOT NULL REFERENCES urna.archived_elections,
    post smallint NOT NULL, slot smallint NOT NULL, name text NOT NULL,
    PRIMARY KEY (election, post, slot));
CREATE TABLE IF NOT EXISTS urna.archived_counters (
    election integer NOT NULL REFERENCES urna.archived_elections,
    post smallint NOT NULL, slot smallint NOT NULL, count integer NOT NULL,
    PRIMARY KEY (election, post, slot));
CREATE TABLE IF NOT EXISTS urna.archived_voters (
    election integer NOT NULL REFERENCES urna.archived_elections,
    folded_name text NOT NULL,
    PRIMARY KEY (election, folded_name));
CREATE TABLE IF NOT EXISTS urna.archived_receipts (
    election integer NOT NULL REFERENCES urna.archived_elections,
    token bytea NOT NULL,
    PRIMARY KEY (election, token));
CREATE TABLE IF NOT EXISTS urna.archived_check_ins (
    election integer NOT NULL REFERENCES urna.archived_elections,
    login name NOT NULL,
    check_ins bigint NOT NULL,
    PRIMARY KEY (election, login));

-- Every kiosk states the schema version it speaks when it connects (urna.schema_version in the
-- connection's options). A kiosk of another version is refused with what to update; a superuser
-- at psql states none and is let through.
CREATE OR REPLACE FUNCTION urna.refuse_old_kiosk()
RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
BEGIN
    RAISE EXCEPTION 'программа киоска (версия схемы %) старше схемы выборов на сервере '
                    '(версия 6): обновите программу киоска',
                    coalesce(nullif(current_setting('urna.schema_version', true), ''),
                             '5 или ниже')
        USING ERRCODE = 'UL004';
END $$;
CREATE OR REPLACE FUNCTION urna.check_kiosk_version()
RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
DECLARE
    stated text := nullif(current_setting('urna.schema_version', true), '');
BEGIN
    IF stated = '6' THEN
        RETURN true;
    END IF;
    IF stated IS NULL AND (SELECT r.rolsuper FROM pg_roles r WHERE r.rolname = session_user) THEN
        RETURN true;
    END IF;
    IF stated ~ '^[0-9]{1,9}$' AND stated::integer > 6 THEN
        RAISE EXCEPTION 'схема выборов на сервере (версия 6) старше программы киоска (версия %): '
                        'выполните «urna-operator server init» новой программой', stated
            USING ERRCODE = 'UL004';
    END IF;
    RETURN urna.refuse_old_kiosk();
END $$;

-- The functions that kiosks of schema version 5 and older called: they only refuse now, with the
-- message their kiosks show, so that no old kiosk votes past the check-in's ballot.
DROP FUNCTION IF EXISTS urna.check_in_on_roll(text, text, bytea);
DROP FUNCTION IF EXISTS urna.check_in(text, bytea);
DROP FUNCTION IF EXISTS urna.count_vote(smallint, smallint, bigint, bytea);
CREATE FUNCTION urna.check_in(p_folded_name text, p_token bytea,
                              OUT accepted boolean, OUT lists_version bigint)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp AS $$
BEGIN
    PERFORM urna.refuse_old_kiosk();
END $$;
CREATE FUNCTION urna.check_in_on_roll(p_roll_key text, p_folded_name text, p_token bytea,
                                      OUT on_roll boolean, OUT accepted boolean,
                                      OUT lists_version bigint)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp AS $$
BEGIN
    PERFORM urna.refuse_old_kiosk();
END $$;
CREATE FUNCTION urna.count_vote(p_post smallint, p_slot smallint, p_lists_version bigint,
                                p_token bytea)
RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp AS $$
BEGIN
    RETURN urna.refuse_old_kiosk();
END $$;

-- The check-in of a kiosk. Refused (on_roll false) when a roll is kept without p_roll_key; with a
-- roll the key is what checks in, without one the folded name as typed. A name checked in once is
-- refused ever after (accepted false), also when the same attempt is sent again after its reply
-- was lost: then the receipt finds the ballot that this very attempt made. A kiosk login looks a
-- name up at most once in the settings' interval, whether or not its transaction is kept.
CREATE OR REPLACE FUNCTION urna.check_in_voter(p_roll_key text, p_folded_name text,
                                               p_receipt bytea, OUT on_roll boolean,
                                               OUT accepted boolean, OUT lists_version bigint,
                                               OUT ballot bytea)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp SET lock_timeout = '2s' AS $$
DECLARE
    voter text := p_folded_name;
    kiosk urna.kiosk_logins;
    now_ms bigint := (extract(epoch FROM clock_timestamp()) * 1000)::bigint;
    last_ms bigint;
    interval_ms bigint;
BEGIN
    PERFORM urna.check_kiosk_version();
    IF p_folded_name IS NULL OR p_receipt IS NULL OR length(p_receipt) <> 16 THEN
        RAISE EXCEPTION 'отметке нужны имя и квитанция в 16 байт' USING ERRCODE = '22023';
    END IF;
    -- No check-in once the polls are closed; a check-in that the close finds under way counts.
    IF (SELECT p.closed FROM urna.polls p) THEN
        RAISE EXCEPTION 'голосование окончено' USING ERRCODE = 'UL002';
    END IF;
    SELECT s.version INTO lists_version FROM urna.lists_state s;
    on_roll := true;
    SELECT b.token INTO ballot FROM urna.ballots b WHERE b.receipt = p_receipt;
    IF FOUND THEN
        accepted := true;
        RETURN;
    END IF;
    IF EXISTS (SELECT FROM urna.roll) THEN
        on_roll := EXISTS (SELECT FROM urna.roll r WHERE r.key = p_roll_key);
        voter := p_roll_key;
    END IF;
    IF NOT on_roll THEN
        accepted := false;
        RETURN;
    END IF;
    -- The login's row is locked: its kiosks' check-ins take their turns on the clock.
    SELECT * INTO kiosk FROM urna.kiosk_logins k WHERE k.login = session_user FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'учётная запись киоска % не записана в выборах: выполните «urna-operator '
                        'server init»', session_user USING ERRCODE = 'UL005';
    END IF;
    EXECUTE format('SELECT last_value FROM %s', kiosk.clock) INTO last_ms;
    SELECT (extract(epoch FROM s.check_in_interval) * 1000)::bigint INTO interval_ms
        FROM urna.settings s;
    IF now_ms >= last_ms AND now_ms - last_ms < interval_ms THEN
        RAISE EXCEPTION 'этот киоск отмечает не чаще раза в % с: подождите и нажмите OK ещё раз',
                        ceil(interval_ms / 1000.0) USING ERRCODE = 'UL005';
    END IF;
    PERFORM setval(kiosk.clock, now_ms);
    INSERT INTO urna.voters (folded_name) VALUES (voter) ON CONFLICT DO NOTHING;
    accepted := FOUND;
    IF accepted THEN
        ballot := uuid_send(gen_random_uuid());
        INSERT INTO urna.ballots (token, receipt) VALUES (ballot, p_receipt);
        UPDATE urna.kiosk_logins k SET check_ins = k.check_ins + 1 WHERE k.login = session_user;
    END IF;
END $$;

-- Adds one vote of the ballot for the post, unless the lists changed since the ballot was
-- labelled with p_lists_version. False: the ballot has voted on the post before (the reply to
-- the first press was lost), and nothing is added.
CREATE OR REPLACE FUNCTION urna.count_vote(p_ballot bytea, p_post smallint, p_slot smallint,
                                           p_lists_version bigint)
RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp SET lock_timeout = '2s' AS $$
DECLARE
    current_version bigint;
    voted_before boolean;
BEGIN
    PERFORM urna.check_kiosk_version();
    IF p_ballot IS NULL OR p_post IS NULL OR p_slot IS NULL OR p_lists_version IS NULL THEN
        RAISE EXCEPTION 'голосу нужны бюллетень, пост, место и версия списков'
            USING ERRCODE = '22023';
    END IF;
    IF p_post NOT BETWEEN 1 AND 6 OR p_slot NOT BETWEEN 1 AND 10 THEN
        RAISE EXCEPTION 'нет поста % или места %', p_post, p_slot USING ERRCODE = '22023';
    END IF;
    -- Taken first: a new election waits for this vote, or this vote for the new election, which
    -- has ended the ballot by then.
    INSERT INTO urna.ballot_posts (ballot, post) VALUES (p_ballot, p_post) ON CONFLICT DO NOTHING;
    voted_before := NOT FOUND;
    -- The share lock waits for a list being stored and then sees its version.
    SELECT s.version INTO current_version FROM urna.lists_state s FOR SHARE;
    IF current_version <> p_lists_version THEN
        RAISE EXCEPTION 'списки кандидатов изменились' USING ERRCODE = 'UL001';
    END IF;
    IF voted_before AND EXISTS (SELECT FROM urna.ballots b WHERE b.token = p_ballot) THEN
        RETURN false;
    END IF;
    IF NOT EXISTS (SELECT FROM urna.ballots b WHERE b.token = p_ballot) THEN
        RAISE EXCEPTION 'бюллетень не действует: отметьтесь ещё раз' USING ERRCODE = 'UL003';
    END IF;
    IF EXISTS (SELECT FROM urna.lists l
               WHERE l.post = p_post AND l.slot = p_slot AND l.name = '#') THEN
        RAISE EXCEPTION 'место % поста % пусто', p_slot, p_post USING ERRCODE = '22023';
    END IF;
    -- The number is taken as this statement sees the rows, which are fewer than it: the base
    -- count and the number bound the count, which is counted only where the bound is near the
    -- limit (counting every vote's row would make each vote slower than the one before).
    IF (SELECT coalesce(sum(b.count), 0) FROM urna.base_counts b
        WHERE b.post = p_post AND b.slot = p_slot) + nextval('urna.vote_numbers') >= 2147483647
    THEN
        IF (SELECT c.count FROM urna.counters c WHERE c.post = p_post AND c.slot = p_slot)
           >= 2147483647 THEN
            RAISE EXCEPTION 'integer out of range' USING ERRCODE = '22003';
        END IF;
    END IF;
    INSERT INTO urna.votes (post, slot) VALUES (p_post, p_slot);
    RETURN true;
END $$;

-- The voter's ballot is over (the kiosk's next-voter or idle reset): no vote is cast on it since.
CREATE OR REPLACE FUNCTION urna.end_ballot(p_ballot bytea)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp SET lock_timeout = '2s' AS $$
BEGIN
    PERFORM urna.check_kiosk_version();
    DELETE FROM urna.ballots b WHERE b.token = p_ballot;
    DELETE FROM urna.ballot_posts p WHERE p.ballot = p_ballot;
END $$;

-- A page's stored names with the lists' version they belong to; one row with a NULL post when
-- none is stored yet.
CREATE OR REPLACE FUNCTION urna.read_lists(p_posts smallint[])
RETURNS TABLE (post smallint, slot smallint, name text, lists_version bigint)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
    SELECT l.post, l.slot, l.name, s.version
    FROM urna.lists_state s LEFT JOIN urna.lists l ON l.post = ANY (p_posts)
    WHERE urna.check_kiosk_version()
    ORDER BY l.post, l.slot
$$;

-- While the polls are open the counts are the operators' only: a kiosk's login reads none (its
-- ballots need none, and its results pages open to the operator's own login).
CREATE OR REPLACE FUNCTION urna.read_counts(p_posts smallint[])
RETURNS TABLE (post smallint, slot smallint, count integer)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
    SELECT c.post, c.slot, c.count FROM urna.counters c
    WHERE c.post = ANY (p_posts)
      AND ((SELECT p.closed FROM urna.polls p)
           OR pg_has_role(session_user, 'urna_operator', 'USAGE'))
    ORDER BY c.post, c.slot
$$;

CREATE OR REPLACE FUNCTION urna.polls_state(OUT closed boolean, OUT changed_at bigint)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
    SELECT p.closed, extract(epoch FROM p.changed_at)::bigint FROM urna.polls p
    WHERE urna.check_kiosk_version()
$$;

-- Opens or closes the polls; the same state again changes nothing, its time included.
CREATE OR REPLACE FUNCTION urna.set_polls(p_closed boolean,
                                          OUT closed boolean, OUT changed_at bigint)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp SET lock_timeout = '2s' AS $$
BEGIN
    UPDATE urna.polls p SET closed = p_closed, changed_at = now() WHERE p.closed <> p_closed;
    SELECT p.closed, extract(epoch FROM p.changed_at)::bigint INTO closed, changed_at
    FROM urna.polls p;
END $$;

CREATE OR REPLACE FUNCTION urna.lists_version()
RETURNS bigint
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
    SELECT s.version FROM urna.lists_state s WHERE urna.check_kiosk_version()
$$;

-- The schema's version, for urna-operator server check and status.
CREATE OR REPLACE FUNCTION urna.schema_version()
RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
    SELECT max(v.version) FROM urna.schema_version v
$$;

-- What an operator's change says when a session's open transaction holds what it must lock:
-- every vote and check-in goes on meanwhile, and the change is refused after lock_timeout.
CREATE OR REPLACE FUNCTION urna.refuse_while_held()
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'выборы на сервере держит открытая транзакция другого сеанса: повторите '
                    'позже или завершите тот сеанс' USING ERRCODE = '55P03';
END $$;

-- Stores ten names for each of the posts (p_names holds them post after post) and zeroes those
-- posts' counts, in the caller's one transaction; returns the new lists' version.
CREATE OR REPLACE FUNCTION urna.store_lists(p_posts smallint[], p_names text[])
RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp SET lock_timeout = '2s' AS $$
DECLARE
    new_version bigint;
BEGIN
    IF coalesce(array_length(p_names, 1), 0) <> 10 * coalesce(array_length(p_posts, 1), 0)
       OR array_position(p_names, NULL) IS NOT NULL THEN
        RAISE EXCEPTION 'нужно по десять имён на пост' USING ERRCODE = '22023';
    END IF;
    -- Taken first: votes wait for the new lists and then refuse to count for the old ones; a
    -- vote under way is waited for, and its row is among those zeroed.
    UPDATE urna.lists_state SET version = version + 1 RETURNING version INTO new_version;
    INSERT INTO urna.lists AS l (post, slot, name)
        SELECT p_posts[i], s, p_names[(i - 1) * 10 + s]
        FROM generate_subscripts(p_posts, 1) i, generate_series(1, 10) s
        ON CONFLICT (post, slot) DO UPDATE SET name = excluded.name;
    DELETE FROM urna.votes v WHERE v.post = ANY (p_posts);
    INSERT INTO urna.base_counts AS c (post, slot, count)
        SELECT p_posts[i], s, 0
        FROM generate_subscripts(p_posts, 1) i, generate_series(1, 10) s
        ON CONFLICT (post, slot) DO UPDATE SET count = 0;
    RETURN new_version;
EXCEPTION WHEN lock_not_available THEN
    PERFORM urna.refuse_while_held();
END $$;

-- store_lists, then the names of the page's posts as read_lists reads them after it: a setup
-- page's close in one call. No other store of lists comes between, as the store holds the lists'
-- version until the transaction ends.
CREATE OR REPLACE FUNCTION urna.store_lists_read_back(p_posts smallint[], p_names text[],
                                                      p_page_posts smallint[])
RETURNS TABLE (post smallint, slot smallint, name text, lists_version bigint)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp SET lock_timeout = '2s' AS $$
DECLARE
    new_version bigint := urna.store_lists(p_posts, p_names);
BEGIN
    RETURN QUERY SELECT l.post, l.slot, l.name, new_version
                 FROM urna.lists l WHERE l.post = ANY (p_page_posts) ORDER BY l.post, l.slot;
END $$;

-- Moves the election into the archive tables (nothing is deleted that is not copied there in
-- the same transaction: the votes' rows as their counts; the ballots, which count nothing, end)
-- and returns the archive's number. The lists stay when p_keep_lists; they are copied to the
-- archive either way.
CREATE OR REPLACE FUNCTION urna.new_election(p_keep_lists boolean)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp SET lock_timeout = '2s' AS $$
DECLARE
    archive integer;
BEGIN
    -- The tables first, then the version: a vote in flight holds its ballot's post and waits for
    -- the version's row, so the other order could deadlock with it.
    LOCK TABLE urna.voters, urna.base_counts, urna.votes, urna.receipts, urna.lists, urna.ballots,
               urna.ballot_posts, urna.kiosk_logins IN SHARE ROW EXCLUSIVE MODE;
    -- The new election's versions start at the next multiple of 2^32: a ballot whose voter
    -- checked in before can tell that the election changed, not just its lists.
    UPDATE urna.lists_state SET version = ((version >> 32) + 1) << 32;
    SELECT coalesce(max(election), 0) + 1 INTO archive FROM urna.archived_elections;
    INSERT INTO urna.archived_elections (election, lists_kept) VALUES (archive, p_keep_lists);
    INSERT INTO urna.archived_lists SELECT archive, post, slot, name FROM urna.lists;
    INSERT INTO urna.archived_counters SELECT archive, post, slot, count FROM urna.counters;
    INSERT INTO urna.archived_voters
        SELECT archive, folded_name FROM urna.voters ORDER BY folded_name;
    INSERT INTO urna.archived_receipts SELECT archive, token FROM urna.receipts ORDER BY token;
    INSERT INTO urna.archived_check_ins
        SELECT archive, login, check_ins FROM urna.kiosk_logins WHERE check_ins > 0;
    DELETE FROM urna.base_counts;
    DELETE FROM urna.votes;
    DELETE FROM urna.voters;
    DELETE FROM urna.receipts;
    DELETE FROM urna.ballots;
    DELETE FROM urna.ballot_posts;
    UPDATE urna.kiosk_logins SET check_ins = 0 WHERE check_ins > 0;
    UPDATE urna.polls SET closed = false, changed_at = NULL;  -- a new election starts open
    IF NOT p_keep_lists THEN
        DELETE FROM urna.lists;
    END IF;
    RETURN archive;
EXCEPTION WHEN lock_not_available THEN
    PERFORM urna.refuse_while_held();
END $$;

-- Replaces the roll (empty arrays: no roll) in the caller's one transaction.
CREATE OR REPLACE FUNCTION urna.store_roll(p_keys text[], p_names text[], p_classes text[])
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp SET lock_timeout = '2s' AS $$
BEGIN
    LOCK TABLE urna.roll IN EXCLUSIVE MODE;
    DELETE FROM urna.roll;
    INSERT INTO urna.roll (key, name, class, position)
        SELECT p_keys[i], p_names[i], p_classes[i], i FROM generate_subscripts(p_keys, 1) i;
EXCEPTION WHEN lock_not_available THEN
    PERFORM urna.refuse_while_held();
END $$;

CREATE OR REPLACE FUNCTION urna.read_roll()
RETURNS TABLE (name text, class text, checked_in boolean)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
    SELECT r.name, r.class, EXISTS (SELECT FROM urna.voters v WHERE v.folded_name = r.key)
    FROM urna.roll r ORDER BY r.position
$$;

-- Whether the name has checked in, as check_in_voter would find it.
CREATE OR REPLACE FUNCTION urna.look_up_voter(p_roll_key text, p_folded_name text,
                                              OUT roll_kept boolean, OUT name text,
                                              OUT class text, OUT checked_in boolean)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
    SELECT EXISTS (SELECT FROM urna.roll), r.name, r.class,
           EXISTS (SELECT FROM urna.voters v WHERE v.folded_name =
                   CASE WHEN EXISTS (SELECT FROM urna.roll) THEN p_roll_key ELSE p_folded_name END)
    FROM (SELECT) one LEFT JOIN urna.roll r ON r.key = p_roll_key
$$;

CREATE OR REPLACE FUNCTION urna.election_status(OUT voters bigint, OUT lists_version bigint,
                                                OUT archived_elections bigint)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
    SELECT (SELECT count(*) FROM urna.voters),
           (SELECT s.version FROM urna.lists_state s),
           (SELECT count(*) FROM urna.archived_elections)
$$;

-- Each kiosk login's check-ins in this election, for the operator: a login that checks in far
-- more names than a kiosk's voters could shows.
CREATE OR REPLACE FUNCTION urna.kiosk_check_ins()
RETURNS TABLE (login name, check_ins bigint)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
    SELECT k.login, k.check_ins FROM urna.kiosk_logins k ORDER BY k.login
$$;

-- Every login in urna_kiosk gets its row and clock (a login made later, when server init runs
-- again), and ends a transaction left idle after 10 s unless it sets otherwise: a session of a
-- kiosk's may lift that, but no vote or check-in of another login waits for it.
RESET ROLE;
DO $$
DECLARE
    kiosk record;
    clock text;
BEGIN
    FOR kiosk IN SELECT r.oid, r.rolname FROM pg_roles r
                 WHERE r.rolcanlogin AND NOT r.rolsuper
                   AND pg_has_role(r.oid, 'urna_kiosk', 'MEMBER') LOOP
        IF NOT EXISTS (SELECT FROM urna.kiosk_logins k WHERE k.login = kiosk.rolname) THEN
            clock := format('urna.%I', 'check_in_clock_' || kiosk.oid);
            EXECUTE format('CREATE SEQUENCE IF NOT EXISTS %s', clock);
            EXECUTE format('ALTER SEQUENCE %s OWNER TO urna_owner', clock);
            INSERT INTO urna.kiosk_logins (login, clock) VALUES (kiosk.rolname, clock::regclass);
        END IF;
        EXECUTE format('ALTER ROLE %I IN DATABASE %I SET idle_in_transaction_session_timeout = '
                       '''10s''', kiosk.rolname, current_database());
    END LOOP;
END $$;
SET LOCAL ROLE urna_owner;

REVOKE ALL ON ALL TABLES IN SCHEMA urna FROM PUBLIC, urna_kiosk, urna_operator;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA urna FROM PUBLIC, urna_kiosk, urna_operator;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA urna FROM PUBLIC, urna_kiosk, urna_operator;
GRANT EXECUTE ON FUNCTION urna.check_in_voter(text, text, bytea),
                          urna.count_vote(bytea, smallint, smallint, bigint),
                          urna.end_ballot(bytea),
                          urna.read_lists(smallint[]), urna.read_counts(smallint[]),
                          urna.lists_version(), urna.polls_state(), urna.schema_version()
    TO urna_kiosk;
-- The old kiosks' functions, which only say to update the kiosk.
GRANT EXECUTE ON FUNCTION urna.check_in(text, bytea), urna.check_in_on_roll(text, text, bytea),
                          urna.count_vote(smallint, smallint, bigint, bytea)
    TO urna_kiosk;
GRANT EXECUTE ON FUNCTION urna.store_roll(text[], text[], text[]), urna.read_roll(),
                          urna.look_up_voter(text, text), urna.kiosk_check_ins()
    TO urna_operator;
GRANT EXECUTE ON FUNCTION urna.read_lists(smallint[]), urna.read_counts(smallint[]),
                          urna.lists_version(), urna.store_lists(smallint[], text[]),
                          urna.store_lists_read_back(smallint[], text[], smallint[]),
                          urna.new_election(boolean), urna.election_status(),
                          urna.polls_state(), urna.set_polls(boolean), urna.schema_version()
    TO urna_operator;
-- The kiosks' sessions for the operator: who, from where, since when and in what state, never
-- what they run. A kiosk's login is a member of urna_kiosk that is neither an operator's nor a
-- superuser; only this database's sessions count.
CREATE OR REPLACE FUNCTION urna.kiosk_sessions()
RETURNS TABLE (pid integer, login name, client_address text, started_at bigint, state text,
               idle_in_transaction_seconds bigint)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
    SELECT a.pid, a.usename, host(a.client_addr), extract(epoch FROM a.backend_start)::bigint,
           a.state,
           CASE WHEN a.state LIKE 'idle in transaction%'
                THEN greatest(0, extract(epoch FROM clock_timestamp() - a.state_change))::bigint
           END
    FROM pg_catalog.pg_stat_activity a JOIN pg_catalog.pg_roles r ON r.oid = a.usesysid
    WHERE a.datname = current_database() AND a.backend_type = 'client backend'
      AND pg_has_role(a.usesysid, 'urna_kiosk', 'MEMBER')
      AND NOT pg_has_role(a.usesysid, 'urna_operator', 'MEMBER') AND NOT r.rolsuper
    ORDER BY a.usename, a.backend_start, a.pid
$$;

-- Ends a session that kiosk_sessions lists (login NULL: no such session), waiting up to two
-- seconds for it to go (ended false: it has not yet). The owner may signal only sessions that
-- are not a superuser's (pg_signal_backend), and this function only a kiosk's.
CREATE OR REPLACE FUNCTION urna.end_kiosk_session(p_pid integer, OUT login name,
                                                  OUT ended boolean)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp AS $$
BEGIN
    SELECT s.login INTO login FROM urna.kiosk_sessions() s WHERE s.pid = p_pid;
    IF login IS NOT NULL THEN
        ended := pg_catalog.pg_terminate_backend(p_pid, 2000);
    END IF;
END $$;

REVOKE ALL ON FUNCTION urna.kiosk_sessions(), urna.end_kiosk_session(integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION urna.kiosk_sessions(), urna.end_kiosk_session(integer)
    TO urna_operator;

-- Whether commits wait for a standby, and how many standbys are in step: the replication
-- statistics show a standby's state to pg_read_all_stats only, so the owner reads them here and
-- tells the logins no more than that. A session that commits without waiting (synchronous_commit
-- off or local) waits for no standby.
CREATE OR REPLACE FUNCTION urna.commit_wait(OUT standby_names text, OUT standbys_in_sync integer)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT CASE WHEN current_setting('synchronous_commit') IN ('off', 'local') THEN ''
                ELSE current_setting('synchronous_standby_names') END,
           (SELECT count(*)::integer FROM pg_stat_replication
                WHERE sync_state IN ('sync', 'quorum') AND state = 'streaming')
$$;
REVOKE ALL ON FUNCTION urna.commit_wait() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION urna.commit_wait() TO urna_kiosk, urna_operator;

-- What the database itself lets every role do, cut to what the election's roles need: a login
-- in neither group does not connect; no role makes temporary tables, large objects or objects
-- in the schema public; none reads the server's statistics (how many rows a table has had
-- inserted, its size, what another session runs, the transaction and WAL counters that grow
-- with every check-in and vote) or takes advisory locks, whose shared table one login could
-- fill for every session. These grants live in this database's catalog: other databases keep
-- theirs.
RESET ROLE;
DO $$
DECLARE
    object record;
    visible_columns text;
BEGIN
    -- CONNECT stays granted to the two groups (above).
    EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database());
    -- A sort or hash that spills to disk stops at this size, so no login fills the server's
    -- disk with temporary files (only a superuser may raise it).
    EXECUTE format('ALTER DATABASE %I SET temp_file_limit = ''64MB''', current_database());
    FOR object IN
        SELECT c.oid::regclass AS name FROM pg_catalog.pg_class c
        WHERE c.relnamespace = 'pg_catalog'::regnamespace AND c.relkind = 'v'
          AND (c.relname LIKE 'pg\_stat%' OR c.relname = 'pg_locks')
    LOOP
        EXECUTE format('REVOKE ALL ON %s FROM PUBLIC', object.name);
    END LOOP;
    FOR object IN
        SELECT p.oid::regprocedure AS name FROM pg_catalog.pg_proc p
        WHERE p.pronamespace = 'pg_catalog'::regnamespace
          AND (p.proname LIKE 'pg\_stat\_%' OR p.proname LIKE 'lo\_%'
               OR p.proname LIKE 'pg\_advisory\_%' OR p.proname LIKE 'pg\_try\_advisory\_%'
               OR p.proname IN ('loread', 'lowrite', 'pg_lock_status', 'pg_relation_size',
                                'pg_table_size', 'pg_indexes_size', 'pg_total_relation_size',
                                'pg_database_size', 'pg_tablespace_size',
                                'pg_terminate_backend', 'pg_cancel_backend',
                                'txid_current', 'txid_current_if_assigned',
                                'txid_current_snapshot', 'txid_status', 'pg_current_xact_id',
                                'pg_current_xact_id_if_assigned', 'pg_current_snapshot',
                                'pg_xact_status', 'pg_xact_commit_timestamp',
                                'pg_xact_commit_timestamp_origin', 'pg_last_committed_xact',
                                'pg_current_wal_lsn', 'pg_current_wal_insert_lsn',
                                'pg_current_wal_flush_lsn', 'pg_control_checkpoint')
               OR p.oid IN ('pg_catalog.age(xid)'::regprocedure,
                            'pg_catalog.mxid_age(xid)'::regprocedure))
    LOOP
        EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', object.name);
    END LOOP;
    -- pg_class stays readable (psql's \d and its completion read it) but for the columns that
    -- hold a table's row count and size as the last VACUUM or ANALYZE found them.
    SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO visible_columns
    FROM pg_catalog.pg_attribute a
    WHERE a.attrelid = 'pg_catalog.pg_class'::regclass AND a.attnum > 0 AND NOT a.attisdropped
      AND a.attname NOT IN ('reltuples', 'relpages', 'relallvisible');
    REVOKE SELECT ON pg_catalog.pg_class FROM PUBLIC;
    EXECUTE format('GRANT SELECT (%s) ON pg_catalog.pg_class TO PUBLIC', visible_columns);
    -- What the owner's functions use of it: the kiosks' sessions, seen whole, and ending one;
    -- the advisory locks, for a function that serialises on one.
    GRANT SELECT ON pg_catalog.pg_stat_activity, pg_catalog.pg_stat_replication TO urna_owner;
    IF NOT pg_has_role('urna_owner', 'pg_read_all_stats', 'MEMBER') THEN
        GRANT pg_read_all_stats TO urna_owner;
    END IF;
    IF NOT pg_has_role('urna_owner', 'pg_signal_backend', 'MEMBER') THEN
        GRANT pg_signal_backend TO urna_owner;
    END IF;
    FOR object IN
        SELECT p.oid::regprocedure AS name FROM pg_catalog.pg_proc p
        WHERE p.pronamespace = 'pg_catalog'::regnamespace
          AND (p.proname IN ('pg_stat_get_activity', 'pg_stat_get_wal_senders',
                             'pg_terminate_backend')
               OR p.proname LIKE 'pg\_advisory\_%' OR p.proname LIKE 'pg\_try\_advisory\_%')
    LOOP
        EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO urna_owner', object.name);
    END LOOP;
END $$;
REVOKE ALL ON SCHEMA public FROM PUBLIC;
COMMIT;
)sql";

}  // namespace

// The script brings its own BEGIN and COMMIT, so it must run outside a transaction: inside one,
// BEGIN only warns and COMMIT would end the caller's transaction too. Running it again keeps the
// election: tables are made IF NOT EXISTS and the one-row tables take their starting row with ON
// CONFLICT DO NOTHING, so closed polls stay closed and a changed check_in_interval stays. The
// groups' rights do not carry over: they are revoked and granted anew, so a right on a table or
// function of the schema that was given by hand to urna_kiosk or urna_operator is gone after a
// run.
const char* serverInitScript() {
    // Stops the build when kSchemaVersion moves and the script has not been gone through. The
    // script spells the number as a literal: in the row of urna.schema_version, the test for a
    // newer schema, the version check_kiosk_version accepts and the refusals' texts. These move
    // together by hand, as the assertion sees the constant alone. A version that alters existing
    // tables also needs a step in the block that reads stored. Steps test the stored number: 2
    // passes both stored < 3 and stored < 6, 4 passes the second alone, and an empty version table
    // takes 6 and skips both.
    static_assert(kSchemaVersion == 6, "the script brings the schema to version 6");
    // This points to a string literal: it is valid for the whole run and must not be freed. The
    // literal is raw so that backslashes reach the server as typed, which the LIKE patterns rely
    // on: in 'pg\_stat%' the backslash makes the underscore stand for itself, where a bare one
    // matches any single character. The % signs belong to the server's format and RAISE, so the
    // text must not pass through a printf-style call. When editing, keep $$ out of the function
    // bodies, as it would end the body there.
    return kScript;
}

// Creates or updates the schema in the database that admin is connected to. admin must have no
// transaction open and needs more rights than a kiosk's or an operator's login: the script makes
// roles, alters the database and revokes rights on pg_catalog. Run it again after a login joins
// urna_kiosk: the loop over pg_roles gives the login its row and clock, without which
// check_in_voter raises UL005 when it is about to look a name up. Each run also sets those logins'
// idle_in_transaction_session_timeout back to 10 s and the database's temp_file_limit to 64MB. Two
// runs at once in one database take turns on the advisory lock.
void serverInit(ServerConnection& admin) {
    // The script checks the encoding itself, but its Russian text, sent in UTF-8, would not even
    // reach that check in a database of another encoding: the server cannot convert it.
    const ServerResult encoding = admin.run(
        "SELECT current_database(), pg_encoding_to_char(encoding) FROM pg_database "
        "WHERE datname = current_database()");
    // Row 0 is sure to be there, as a session's own database has exactly one row in pg_database;
    // column 1 is the encoding, column 0 the name. pg_encoding_to_char spells this encoding UTF8,
    // without a hyphen, so an exact comparison will do. The query is plain ASCII and therefore
    // gets through whatever the encoding is: in a WIN1251 database the answer is WIN1251, and the
    // function throws before a byte of the script is sent. The script repeats the test for a
    // caller that runs the text of serverInitScript by itself, so the two conditions should stay
    // alike.
    if (encoding.text(0, 1) != "UTF8") {
        // Only a SELECT has run by now, so the throw leaves the database as it was. An encoding is
        // chosen when a database is created and ALTER DATABASE cannot change it, hence a message
        // that asks for a new database. The name is taken from the server's answer and not from
        // the connection's settings, so it is the database really reached; serverLabel adds the
        // server, which the script's own message does not tell. The std::string around the name
        // gives the first + a string operand, and each later + then has the joined string on its
        // left.
        throw Error("База данных " + std::string(encoding.text(0, 0)) + " на сервере выборов " +
                    admin.serverLabel() + " не в кодировке UTF8: создайте её заново с ENCODING " +
                    "'UTF8'");
    }
    // The script is one transaction: an error anywhere in it leaves the schema, roles, grants and
    // settings as they were. Its order matters. The old counters table is renamed before
    // base_counts is made where missing and before the view takes the name counters; later, both
    // names would be taken. Tables and functions are made under SET LOCAL ROLE urna_owner, so that
    // SECURITY DEFINER runs them with that role's rights; roles, clocks and pg_catalog grants come
    // under admin's own role, after RESET ROLE where needed. REVOKE ALL precedes the GRANT lines,
    // or it would take back what they give.
    admin.runScript(serverInitScript());
}

// Asks nothing of a server: the caller brings the number it got, or 0 when all it knows is that
// the server's schema is version 5 or lower. With kSchemaVersion at 6, a 5 gives both numbers and
// the advice to run server init, a 6 gives the numbers alone, and a 7 gives them with the advice
// to update the kiosk's program. The result is a single line of Russian text with neither a full
// stop nor a newline at its end, so it can stand alone or inside a longer message.
std::string schemaVersionsText(int serverVersion) {
    // 0 is shown in words because printing it would name a version that the server does not have;
    // refuse_old_kiosk in the script uses the same words for a kiosk that states no version. Only
    // the shown text changes: the comparisons below still see the number 0, which is less than 6
    // and so leads to the same advice as a real 5. Other values are printed as they come, negative
    // ones included, since no range is checked. The 5 is fixed text and does not follow
    // kSchemaVersion when that is raised.
    const std::string server = serverVersion == 0 ? "5 или ниже" : std::to_string(serverVersion);
    // The program's number comes from the same constant that serverInitScript ties to its script,
    // so the version named here as this program's is also the one its server init would bring a
    // server to. Both numbers are given even when they agree, which lets a reader see what was
    // compared. The sentence is left without a full stop because the advice, when there is one,
    // goes on after a dash.
    std::string text = "Схема выборов: на сервере версия " + server + ", у этой программы версия " +
                       std::to_string(kSchemaVersion);
    // The older side is the one told to change, the same rule by which check_kiosk_version words
    // its refusals. Advising server init against a newer server would lead nowhere: with 7 stored,
    // this program's script raises an exception at its test for more than 6 and changes nothing.
    // Equal versions match neither condition and get no advice. A 0 lands in the first branch, as
    // it is below every schema version. The branches have no braces, so a second statement in
    // either needs them.
    if (serverVersion < kSchemaVersion)
        text += " — выполните «urna-operator server init»";
    else if (serverVersion > kSchemaVersion)
        text += " — обновите программу киоска";
    // The text is not empty even when the versions agree, so a caller that wants to know whether
    // they differ must compare the numbers and not test this result.
    return text;
}

}  // namespace urna::server
