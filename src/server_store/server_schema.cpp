#include "server_store/server_schema.h"

#include "base/error.h"
#include "server_store/server_connection.h"
#include "server_store/server_replication.h"

namespace urna::server {
namespace {

// Posts are numbered 1 to 6 in catalogue order, slots 1 to 10. The voters table holds the folded
// name alone (UTF-8, folded by the kiosk as foldCaseUtf8 folds it): no time, no kiosk, no serial,
// nothing that orders check-ins or ties them to votes. Receipts are random tokens that make a
// check-in or vote sent again after a lost reply count once; they name no voter, post or candidate.
constexpr const char* kScript = R"sql(
BEGIN;
SELECT pg_advisory_xact_lock(hashtext('urna server init'));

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
    IF stored > 5 THEN
        RAISE EXCEPTION 'схема выборов на сервере новее этой программы (версия %)', stored;
    ELSIF stored IS NULL THEN
        INSERT INTO urna.schema_version VALUES (4);
        stored := 4;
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
    -- Version 4 adds the polls' table below, which starts with the polls open, and functions
    -- that read it.
    IF stored < 4 THEN
        UPDATE urna.schema_version SET version = 4;
    END IF;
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
CREATE TABLE IF NOT EXISTS urna.counters (
    post smallint NOT NULL CHECK (post BETWEEN 1 AND 6),
    slot smallint NOT NULL CHECK (slot BETWEEN 1 AND 10),
    count integer NOT NULL,
    PRIMARY KEY (post, slot));
CREATE TABLE IF NOT EXISTS urna.voters (folded_name text PRIMARY KEY);
-- The polls: open (closed = false) from the start; changed_at is the time of the last open or
-- close, NULL while the election has had none.
CREATE TABLE IF NOT EXISTS urna.polls (
    only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row),
    closed boolean NOT NULL,
    changed_at timestamptz);
INSERT INTO urna.polls VALUES (true, false, NULL) ON CONFLICT DO NOTHING;
CREATE TABLE IF NOT EXISTS urna.receipts (token bytea PRIMARY KEY);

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

-- A name checked in once is refused ever after, also when the same attempt is sent again after
-- its reply was lost: then the receipt shows that this very attempt put the name there.
CREATE OR REPLACE FUNCTION urna.check_in(p_folded_name text, p_token bytea,
                                         OUT accepted boolean, OUT lists_version bigint)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp AS $$
BEGIN
    -- No check-in once the polls are closed; a check-in that the close finds under way counts.
    IF (SELECT p.closed FROM urna.polls p) THEN
        RAISE EXCEPTION 'голосование окончено' USING ERRCODE = 'UL002';
    END IF;
    INSERT INTO urna.voters (folded_name) VALUES (p_folded_name) ON CONFLICT DO NOTHING;
    IF FOUND THEN
        INSERT INTO urna.receipts (token) VALUES (p_token);
        accepted := true;
    ELSE
        accepted := EXISTS (SELECT FROM urna.receipts r WHERE r.token = p_token);
    END IF;
    SELECT s.version INTO lists_version FROM urna.lists_state s;
END $$;

-- Adds one vote, unless the lists changed since the ballot was labelled with p_lists_version.
-- False: this token was counted before (the reply to the first attempt was lost).
CREATE OR REPLACE FUNCTION urna.count_vote(p_post smallint, p_slot smallint,
                                           p_lists_version bigint, p_token bytea)
RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp AS $$
DECLARE
    current_version bigint;
BEGIN
    IF p_post NOT BETWEEN 1 AND 6 OR p_slot NOT BETWEEN 1 AND 10 THEN
        RAISE EXCEPTION 'нет поста % или места %', p_post, p_slot USING ERRCODE = '22023';
    END IF;
    INSERT INTO urna.receipts (token) VALUES (p_token) ON CONFLICT DO NOTHING;
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    -- The share lock waits for a list being stored and then sees its version.
    SELECT s.version INTO current_version FROM urna.lists_state s FOR SHARE;
    IF current_version <> p_lists_version THEN
        RAISE EXCEPTION 'списки кандидатов изменились' USING ERRCODE = 'UL001';
    END IF;
    INSERT INTO urna.counters AS c (post, slot, count) VALUES (p_post, p_slot, 1)
        ON CONFLICT (post, slot) DO UPDATE SET count = c.count + 1;
    RETURN true;
END $$;

-- A page's stored names with the lists' version they belong to; one row with a NULL post when
-- none is stored yet.
CREATE OR REPLACE FUNCTION urna.read_lists(p_posts smallint[])
RETURNS TABLE (post smallint, slot smallint, name text, lists_version bigint)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
    SELECT l.post, l.slot, l.name, s.version
    FROM urna.lists_state s LEFT JOIN urna.lists l ON l.post = ANY (p_posts)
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
$$;

-- Opens or closes the polls; the same state again changes nothing, its time included.
CREATE OR REPLACE FUNCTION urna.set_polls(p_closed boolean,
                                          OUT closed boolean, OUT changed_at bigint)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp AS $$
BEGIN
    UPDATE urna.polls p SET closed = p_closed, changed_at = now() WHERE p.closed <> p_closed;
    SELECT p.closed, extract(epoch FROM p.changed_at)::bigint INTO closed, changed_at
    FROM urna.polls p;
END $$;

CREATE OR REPLACE FUNCTION urna.lists_version()
RETURNS bigint
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
    SELECT s.version FROM urna.lists_state s
$$;

-- Stores ten names for each of the posts (p_names holds them post after post) and zeroes those
-- posts' counts, in the caller's one transaction; returns the new lists' version.
CREATE OR REPLACE FUNCTION urna.store_lists(p_posts smallint[], p_names text[])
RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp AS $$
DECLARE
    new_version bigint;
BEGIN
    IF coalesce(array_length(p_names, 1), 0) <> 10 * coalesce(array_length(p_posts, 1), 0)
       OR array_position(p_names, NULL) IS NOT NULL THEN
        RAISE EXCEPTION 'нужно по десять имён на пост' USING ERRCODE = '22023';
    END IF;
    -- Taken first: votes wait for the new lists and then refuse to count for the old ones.
    UPDATE urna.lists_state SET version = version + 1 RETURNING version INTO new_version;
    INSERT INTO urna.lists AS l (post, slot, name)
        SELECT p_posts[i], s, p_names[(i - 1) * 10 + s]
        FROM generate_subscripts(p_posts, 1) i, generate_series(1, 10) s
        ON CONFLICT (post, slot) DO UPDATE SET name = excluded.name;
    INSERT INTO urna.counters AS c (post, slot, count)
        SELECT p_posts[i], s, 0
        FROM generate_subscripts(p_posts, 1) i, generate_series(1, 10) s
        ON CONFLICT (post, slot) DO UPDATE SET count = 0;
    RETURN new_version;
END $$;

-- Moves the election into the archive tables (nothing is deleted that is not copied there in
-- the same transaction) and returns the archive's number. The lists stay when p_keep_lists;
-- they are copied to the archive either way.
CREATE OR REPLACE FUNCTION urna.new_election(p_keep_lists boolean)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp AS $$
DECLARE
    archive integer;
BEGIN
    -- The tables first, then the version: a vote in flight holds its receipt and waits for the
    -- version's row, so the other order could deadlock with it.
    LOCK TABLE urna.voters, urna.counters, urna.receipts, urna.lists IN SHARE ROW EXCLUSIVE MODE;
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
    DELETE FROM urna.counters;
    DELETE FROM urna.voters;
    DELETE FROM urna.receipts;
    UPDATE urna.polls SET closed = false, changed_at = NULL;  -- a new election starts open
    IF NOT p_keep_lists THEN
        DELETE FROM urna.lists;
    END IF;
    RETURN archive;
END $$;

-- The voter roll (schema version 5). A name of the roll is kept as the operator's urna-operator
-- gave it and by its key, the name with single blanks folded as check-ins fold names; with a roll
-- the check-in takes only a key on it, and checks in the key. A new election keeps the roll.
DO $$
BEGIN
    IF (SELECT max(version) FROM urna.schema_version) < 5 THEN
        CREATE TABLE IF NOT EXISTS urna.roll (
            key text PRIMARY KEY,
            name text NOT NULL,
            class text NOT NULL,
            position integer NOT NULL UNIQUE);
        UPDATE urna.schema_version SET version = 5;
    END IF;
END $$;

-- The check-in of a kiosk: refused (on_roll false) when a roll is kept without p_roll_key; with a
-- roll the key is what checks in, without one the folded name as typed.
CREATE OR REPLACE FUNCTION urna.check_in_on_roll(p_roll_key text, p_folded_name text,
                                                 p_token bytea, OUT on_roll boolean,
                                                 OUT accepted boolean, OUT lists_version bigint)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp AS $$
DECLARE
    voter text := p_folded_name;
BEGIN
    -- Closed polls refuse every name, on the roll or not (check_in says so the same way).
    IF (SELECT p.closed FROM urna.polls p) THEN
        RAISE EXCEPTION 'голосование окончено' USING ERRCODE = 'UL002';
    END IF;
    on_roll := true;
    IF EXISTS (SELECT FROM urna.roll) THEN
        on_roll := EXISTS (SELECT FROM urna.roll r WHERE r.key = p_roll_key);
        voter := p_roll_key;
    END IF;
    IF NOT on_roll THEN
        accepted := false;
        SELECT s.version INTO lists_version FROM urna.lists_state s;
        RETURN;
    END IF;
    SELECT c.accepted, c.lists_version INTO accepted, lists_version
        FROM urna.check_in(voter, p_token) c;
END $$;

-- Replaces the roll (empty arrays: no roll) in the caller's one transaction.
CREATE OR REPLACE FUNCTION urna.store_roll(p_keys text[], p_names text[], p_classes text[])
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = urna, pg_temp AS $$
BEGIN
    LOCK TABLE urna.roll IN EXCLUSIVE MODE;
    DELETE FROM urna.roll;
    INSERT INTO urna.roll (key, name, class, position)
        SELECT p_keys[i], p_names[i], p_classes[i], i FROM generate_subscripts(p_keys, 1) i;
END $$;

CREATE OR REPLACE FUNCTION urna.read_roll()
RETURNS TABLE (name text, class text, checked_in boolean)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = urna, pg_temp AS $$
    SELECT r.name, r.class, EXISTS (SELECT FROM urna.voters v WHERE v.folded_name = r.key)
    FROM urna.roll r ORDER BY r.position
$$;

-- Whether the name has checked in, as check_in_on_roll would find it.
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

REVOKE ALL ON ALL TABLES IN SCHEMA urna FROM PUBLIC, urna_kiosk, urna_operator;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA urna FROM PUBLIC, urna_kiosk, urna_operator;
GRANT EXECUTE ON FUNCTION urna.check_in(text, bytea),
                          urna.count_vote(smallint, smallint, bigint, bytea),
                          urna.read_lists(smallint[]), urna.read_counts(smallint[]),
                          urna.lists_version(), urna.polls_state()
    TO urna_kiosk;
GRANT EXECUTE ON FUNCTION urna.check_in_on_roll(text, text, bytea) TO urna_kiosk;
GRANT EXECUTE ON FUNCTION urna.store_roll(text[], text[], text[]), urna.read_roll(),
                          urna.look_up_voter(text, text)
    TO urna_operator;
GRANT EXECUTE ON FUNCTION urna.read_lists(smallint[]), urna.read_counts(smallint[]),
                          urna.lists_version(), urna.store_lists(smallint[], text[]),
                          urna.new_election(boolean), urna.election_status(),
                          urna.polls_state(), urna.set_polls(boolean)
    TO urna_operator;
COMMIT;
)sql";

}  // namespace

void serverInit(ServerConnection& admin) {
    static_assert(kSchemaVersion == 5, "the script brings the schema to version 5");
    // Names are stored as typed, every letter included: only UTF-8 holds them all (and the
    // script's own Russian messages).
    const ServerResult encoding = admin.run(
        "SELECT current_database(), pg_encoding_to_char(encoding) FROM pg_database "
        "WHERE datname = current_database()");
    if (encoding.text(0, 1) != "UTF8") {
        throw Error("База данных " + std::string(encoding.text(0, 0)) + " на сервере выборов " +
                    admin.serverLabel() + " не в кодировке UTF8: создайте её заново с ENCODING " +
                    "'UTF8'");
    }
    admin.runScript(kScript);
    initCommitWait(admin);
}

}  // namespace urna::server
